#include "window_core/tick_grid.h"

#include <algorithm>
#include <cstdint>

namespace window {

TickGrid::Duration TickGrid::waitFrom(Duration now) {
    // The first tick at or after now; a timer that fires a little early must not bring the
    // tick it has just fired round again.
    const std::int64_t atOrAfter = (now.count() + interval_.count() - 1) / interval_.count();
    due_ = std::max(atOrAfter, lastFired_ + 1);
    return std::max(Duration{due_ * interval_.count()} - now, Duration::zero());
}

} // namespace window
