#include "window/tick_timer.h"

#include <QTimer>

#include <bits/chrono.h>
#include <chrono>

namespace window {

TickTimer::TickTimer(QTimer& timer, std::chrono::milliseconds interval)
    : timer_(timer)
    , grid_(interval) {
    start_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    // Connected before the game's handler, so that the grid knows the tick fired first.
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

void TickTimer::hold(bool held) {
    held_ = held;
    timer_.stop();
    setWanted(wanted_);
}

std::chrono::milliseconds TickTimer::interval() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(grid_.interval());
}

bool TickTimer::waking() const {
    return timer_.isActive();
}

void TickTimer::arm() {
    if (held_) {
        return;
    }
    const TickGrid::Duration wait = grid_.waitFrom(TickGrid::Duration{start_.nsecsElapsed()});
    // Rounded up: a timer in whole milliseconds never fires before the tick is due.
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

void TickTimer::fired() {
    grid_.fired();
    // The game's handler runs next and may find the field empty, which stops the timer again.
    if (wanted_) {
        arm();
    }
}

} // namespace window
