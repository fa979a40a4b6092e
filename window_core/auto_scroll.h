#pragma once

#include "window_core/stacking_list.h"

#include <algorithm>
#include <cstdint>

namespace window {

struct ScrollBarState {
    bool shown = false;
    // The extent of the content, in pixels; the bar scrolls over [0, range - page].
    std::int32_t range = 0;
    std::int32_t page = 0;
    std::int32_t position = 0;

    // The furthest the bar can scroll.
    [[nodiscard]] std::int32_t maximum() const { return std::max(range - page, 0); }

    friend bool operator==(const ScrollBarState&, const ScrollBarState&) = default;
};

struct ScrollLayout {
    ScrollBarState horizontal;
    ScrollBarState vertical;
    std::int32_t clientWidth = 0;
    std::int32_t clientHeight = 0;

    friend bool operator==(const ScrollLayout&, const ScrollLayout&) = default;
};

struct ScrollRequest {
    std::int32_t outerWidth = 0;
    std::int32_t outerHeight = 0;
    std::int32_t thickness = 0;
    Edges edges;
    std::int32_t horizontalPosition = 0;
    std::int32_t verticalPosition = 0;
};

struct ScrollOutcome {
    ScrollLayout layout;
    // How far every element must move so that the clamped positions stay true.
    std::int32_t shiftX = 0;
    std::int32_t shiftY = 0;
};

// Decides which automatic bars show: a bar shows while something reaches past its edge of
// the client area, and a bar shown shrinks the client area for the other one.
ScrollOutcome layOutScrollBars(const ScrollRequest& request);

} // namespace window
