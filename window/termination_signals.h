#pragma once

#include <QObject>

#include <array>
#include <csignal>
#include <functional>

class QSocketNotifier;

namespace window {

// SIGTERM (a session's logout), SIGINT (Ctrl+C) and SIGHUP (a closed terminal) end the game
// through the event loop, the way the close button does, instead of killing it. The handler
// only writes a byte into a pipe, which is all a signal handler may safely do.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
    TerminationSignals(TerminationSignals&&) = delete;
    TerminationSignals& operator=(TerminationSignals&&) = delete;
    ~TerminationSignals() override;

    static constexpr std::array<int, 3> handled{SIGTERM, SIGINT, SIGHUP};

private:
    void drain();

    std::array<int, 2> pipe_{-1, -1};
    std::array<struct sigaction, handled.size()> previous_{};
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> onSignal_;
};

} // namespace window
