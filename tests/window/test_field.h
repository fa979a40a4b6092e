#pragma once

#include "window/field.h"

#include <cstdint>
#include <string_view>

namespace window::testing {

// Every character 6 pixels wide, every line 13 high: enough to place the labels.
inline Field::TextMeasure fixedWidthText() {
    return [](std::string_view text) {
        return TextSize{static_cast<std::int32_t>(6 * text.size()), 13};
    };
}

inline void placeDesignLabels(Field& field) {
    field.placeLabel(ScoreLabel::hits, 8, 24, "hits");
    field.placeLabel(ScoreLabel::targets, 8, 8, "targets");
    field.placeLabel(ScoreLabel::misses, 8, 40, "misses");
}

} // namespace window::testing
