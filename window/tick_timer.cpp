#include "window/tick_timer.h"

#include <QTimer>

#include <bits/chrono.h>
#include <chrono>
#include <functional>
#include <utility>

namespace window {

TickTimer::TickTimer(QTimer& timer, std::chrono::milliseconds interval, std::function<void()> tick)
    : timer_(timer)
    , grid_(interval)
    , tick_(std::move(tick)) {
    start_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TickTimer::fired);
}

void TickTimer::setWanted(bool wanted) {
    wanted_ = wanted;
    if (!wanted_) {
        timer_.stop();
    } else if (!timer_.isActive()) {
        arm();
    }
}

void TickTimer::arm() {
    const TickGrid::Duration wait = grid_.waitFrom(TickGrid::Duration{start_.nsecsElapsed()});
    // Rounded up: a timer in whole milliseconds never fires before the tick is due.
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

void TickTimer::fired() {
    // Before the game's tick: armed from the grid as it stood before this tick, the timer
    // would skip the next one; and the tick that empties the field must find the timer
    // armed, to stop it.
    grid_.fired();
    if (wanted_) {
        arm();
    }
    tick_();
}

} // namespace window
