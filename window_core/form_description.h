#pragma once

#include "rules/field_operations.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace window::form {

inline constexpr std::string_view caption = "Vellisk V2.3";
// The outer size includes the frame, the title bar and the menu bar.
inline constexpr int outerWidth = 696;
inline constexpr int outerHeight = 480;

inline constexpr std::string_view fontName = "MS Sans Serif";
inline constexpr int fontPixelHeight = 11;
inline constexpr int designDotsPerInch = 96;
inline constexpr int designTextHeight = 13;

struct LabelPlace {
    rules::ScoreLabel label;
    std::int32_t left;
    std::int32_t top;
    std::string_view caption;
};

// In the order of creation, which is also the order of drawing.
inline constexpr std::array<LabelPlace, 3> labels{{
    {rules::ScoreLabel::hits, 8, 24, "hits"},
    {rules::ScoreLabel::targets, 8, 8, "targets"},
    {rules::ScoreLabel::misses, 8, 40, "misses"},
}};

inline constexpr std::chrono::milliseconds tickInterval{50};

inline constexpr std::string_view newCaption = "&new";
inline constexpr std::string_view pullCaption = "&pull";

} // namespace window::form
