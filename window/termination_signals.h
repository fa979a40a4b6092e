#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <functional>
#include <optional>

namespace window {

// SIGTERM (a session's logout), SIGINT (Ctrl+C) and SIGHUP (a closed terminal) end the game
// through the event loop, the way the close button does, instead of killing it. They are
// blocked from the start and read from a signalfd, so no signal handler runs at all.
//
// One at a time: a signal goes to whichever instance reads it first.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<int, 3> handled{SIGTERM, SIGINT, SIGHUP};

    // Blocks the signals in the calling thread and so in every thread it starts from then
    // on, where the kernel keeps them until an instance reads them. First thing in main,
    // before any thread starts: a thread that does not block them may still be handed one
    // and die of it. A child process would inherit the block too; the game starts none.
    static void block();

    // Calls onSignal once for the signals that came together, those that waited from
    // before it existed included, when the event loop next runs. A signal sent to one other
    // thread of the game alone (pthread_kill) stays with that thread, which blocks it;
    // nothing outside the game sends one so. Without a descriptor to read them from, it says so and
    // unblocks them: they end the game at once, as they would without it, rather than never.
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
    TerminationSignals(TerminationSignals&&) = delete;
    TerminationSignals& operator=(TerminationSignals&&) = delete;
    // The signals stay blocked: one that comes while the game ends waits unread, and the
    // game ends with the 0 it ends with anyway, instead of being killed at the last moment.
    ~TerminationSignals() override = default;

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

    void readSignals();

    std::function<void()> onSignal_;
    Descriptor signalFd_;
    // After the descriptor, so that it is gone before the descriptor closes.
    std::optional<QSocketNotifier> notifier_;
};

} // namespace window
