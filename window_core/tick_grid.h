#pragma once

#include <chrono>
#include <cstdint>

namespace window {

// The game's clock: a tick every `interval` from the start of the run. The process need not
// wake for ticks that would change nothing; when it wakes again, the next tick still falls on
// the grid that a timer never stopped would have kept.
class TickGrid {
public:
    using Duration = std::chrono::nanoseconds;

    explicit TickGrid(Duration interval)
        : interval_(interval) {}

    // How long from `now`, the time since the grid's start, to the next tick not yet fired;
    // zero when that tick is due already.
    [[nodiscard]] Duration waitFrom(Duration now);
    // The tick that waitFrom() last named has fired.
    void fired() { lastFired_ = due_; }

private:
    Duration interval_;
    // Tick numbers count from the start: tick k falls at k * interval.
    std::int64_t due_ = 0;
    std::int64_t lastFired_ = 0;
};

} // namespace window
