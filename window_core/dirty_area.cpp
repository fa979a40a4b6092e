#include "window_core/dirty_area.h"

#include <algorithm>
#include <cstdint>

namespace window {

void DirtyArea::add(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
                    std::int32_t fieldWidth, std::int32_t fieldHeight) {
    if (whole_) {
        return;
    }
    const std::int64_t x0 = std::max<std::int64_t>(left, 0);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t x1 = std::min<std::int64_t>(left + width, fieldWidth);
    const std::int64_t y1 = std::min<std::int64_t>(top + height, fieldHeight);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    if (count_ == rectangleLimit) {
        whole_ = true;
        return;
    }
    // Inside the field, so every coordinate fits in 32 bits.
    rects_.at(count_++) =
        PixelRect{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                  static_cast<std::int32_t>(x1 - x0), static_cast<std::int32_t>(y1 - y0)};
}

std::int64_t DirtyArea::area() const {
    std::int64_t sum = 0;
    for (const PixelRect& rect : rectangles()) {
        sum += std::int64_t{rect.width} * rect.height;
    }
    return sum;
}

} // namespace window
