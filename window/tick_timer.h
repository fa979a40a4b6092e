#pragma once

#include "window_core/tick_grid.h"

#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

namespace window {

// Drives the game's timer on the tick grid, and only while a tick has something to do: while
// nothing flies the process sleeps, and the first tick after a pull comes where the grid says.
class TickTimer final : public QObject {
public:
    // The grid starts now; `timer` fires each tick, which runs `tick` once the timer is
    // armed for the next.
    TickTimer(QTimer& timer, std::chrono::milliseconds interval, std::function<void()> tick);

    // Whether ticks would change anything; while not, nothing wakes the process for them.
    void setWanted(bool wanted);

private:
    void arm();
    void fired();

    QTimer& timer_;
    TickGrid grid_;
    QElapsedTimer start_;
    std::function<void()> tick_;
    bool wanted_ = false;
};

} // namespace window
