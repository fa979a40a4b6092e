#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <cstddef>
#include <functional>

namespace window {

// SIGTERM (a session's logout), SIGINT (Ctrl+C) and SIGHUP (a closed terminal) end the game
// through the event loop, the way the close button does, instead of killing it. The handler
// only writes a byte into a pipe, which is all a signal handler may safely do.
//
// Several may live at once, and each hears every signal. They nest: each one puts back at its
// end what it replaced, and one that ends before a newer one hands that to the newer one, so
// the handlers stay in place for as long as any of them lives.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // Throws std::system_error when a pipe or a handler cannot be had, leaving every signal's
    // handler as it was.
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
    TerminationSignals(TerminationSignals&&) = delete;
    TerminationSignals& operator=(TerminationSignals&&) = delete;
    ~TerminationSignals() override;

    static constexpr std::array<int, 3> handled{SIGTERM, SIGINT, SIGHUP};
    // The handler finds the pipes in a table of this size, as it may not allocate.
    static constexpr std::size_t mostAtOnce = 8;

private:
    class Descriptor {
    public:
        explicit Descriptor(int fd)
            : fd_(fd) {}
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        Descriptor(Descriptor&&) = delete;
        Descriptor& operator=(Descriptor&&) = delete;
        ~Descriptor();

        [[nodiscard]] int get() const { return fd_; }

    private:
        int fd_;
    };

    struct Pipe {
        Descriptor readEnd;
        Descriptor writeEnd;
    };
    using Dispositions = std::array<struct sigaction, handled.size()>;

    static Pipe openPipe();
    void install();
    void drain();

    std::function<void()> onSignal_;
    Pipe pipe_;
    // After the pipe, so that it is gone before the pipe closes.
    QSocketNotifier notifier_;
    std::size_t slot_ = 0;
    Dispositions replaced_{};
};

} // namespace window
