#pragma once

#include "window_core/tick_grid.h"

#include <QElapsedTimer>
#include <QObject>

#include <chrono>

class QTimer;

namespace window {

// Drives the game's timer on the tick grid, and only while a tick has something to do: while
// nothing flies the process sleeps, and the first tick after a pull comes where the grid says.
class TickTimer final : public QObject {
public:
    // The grid starts now; `timer` fires each tick and is re-armed for the next.
    TickTimer(QTimer& timer, std::chrono::milliseconds interval);

    // Whether ticks would change anything; while not, nothing wakes the process for them.
    void setWanted(bool wanted);
    // While held the timer never wakes the process: for tests that fire the ticks themselves.
    void hold(bool held);

    [[nodiscard]] std::chrono::milliseconds interval() const;
    // Whether the timer is armed to wake the process.
    [[nodiscard]] bool waking() const;

private:
    void arm();
    void fired();

    QTimer& timer_;
    TickGrid grid_;
    QElapsedTimer start_;
    bool wanted_ = false;
    bool held_ = false;
};

} // namespace window
