#include "window_core/auto_scroll.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace window {

namespace {

std::int32_t clampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Places the bar and clamps its position; returns how far the content moves back.
std::int32_t settle(ScrollBarState& bar, std::int64_t range, std::int32_t client,
                    std::int32_t position) {
    bar.range = clampToInt32(std::max<std::int64_t>(range, 0));
    bar.page = client;
    const std::int64_t maximum = bar.shown ? std::max<std::int64_t>(range - client, 0) : 0;
    const std::int64_t clamped = std::clamp<std::int64_t>(position, 0, maximum);
    bar.position = static_cast<std::int32_t>(clamped);
    return clampToInt32(position - clamped);
}

} // namespace

ScrollOutcome layOutScrollBars(const ScrollRequest& request) {
    const std::int64_t horizontalRange = request.edges.right + request.horizontalPosition;
    const std::int64_t verticalRange = request.edges.bottom + request.verticalPosition;

    ScrollOutcome outcome;
    ScrollLayout& layout = outcome.layout;
    // Showing a bar only ever shrinks the client area, so starting from none shown this
    // settles within three rounds.
    for (;;) {
        layout.clientWidth =
            std::max(0, request.outerWidth - (layout.vertical.shown ? request.thickness : 0));
        layout.clientHeight =
            std::max(0, request.outerHeight - (layout.horizontal.shown ? request.thickness : 0));
        const bool horizontal = horizontalRange > layout.clientWidth;
        const bool vertical = verticalRange > layout.clientHeight;
        if (horizontal == layout.horizontal.shown && vertical == layout.vertical.shown) {
            break;
        }
        layout.horizontal.shown = horizontal;
        layout.vertical.shown = vertical;
    }
    outcome.shiftX =
        settle(layout.horizontal, horizontalRange, layout.clientWidth, request.horizontalPosition);
    outcome.shiftY =
        settle(layout.vertical, verticalRange, layout.clientHeight, request.verticalPosition);
    return outcome;
}

} // namespace window
