#pragma once

#include "window_core/field.h"
#include "window_core/form_description.h"
#include "window_core/session.h"

#include <cstdint>
#include <string_view>

namespace window::testing {

// Every character 6 pixels wide, every line 13 high: enough to place the labels.
inline Field::TextMeasure fixedWidthText() {
    return [](std::string_view text) {
        return TextSize{static_cast<std::int32_t>(6 * text.size()), 13};
    };
}

// The window's start at the design resolution, on a field of the given size.
inline SessionStart designStart(std::int32_t width = 680, std::int32_t height = 420) {
    return SessionStart{form::designDotsPerInch, form::designTextHeight, 16, width, height};
}

} // namespace window::testing
