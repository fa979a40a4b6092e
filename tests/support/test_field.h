#pragma once

#include "window_core/field.h"
#include "window_core/form_description.h"
#include "window_core/session.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace window::testing {

// Every character 6 pixels wide, every line 13 high: enough to place the labels.
inline Field::TextMeasure fixedWidthText() {
    return [](std::string_view text) {
        return TextSize{static_cast<std::int32_t>(6 * text.size()), 13};
    };
}

// The session as the window starts it, at the design resolution, on a field of the given size.
inline void startDesignSession(Session& session, std::int32_t width = 680,
                               std::int32_t height = 420) {
    session.setScrollBarThickness(16);
    session.placeLabels(form::designDotsPerInch, form::designTextHeight);
    session.resize(width, height);
    session.formCreate();
}

inline void placeDesignLabels(Field& field) {
    for (const form::LabelPlace& place : form::labels) {
        field.placeLabel(place.label, place.left, place.top, std::string(place.caption));
    }
}

} // namespace window::testing
