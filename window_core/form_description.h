#pragma once

#include "rules/field_operations.h"
#include "vellisk_version.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace window::form {

inline constexpr std::string_view caption = vellisk::version::caption;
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

// The one table of the form's labels, in the order of creation. The stacking list holds
// them in this order, painting walks it forwards and hit-testing backwards.
inline constexpr std::array<LabelPlace, 3> labels{{
    {rules::ScoreLabel::hits, 8, 24, "hits"},
    {rules::ScoreLabel::targets, 8, 8, "targets"},
    {rules::ScoreLabel::misses, 8, 40, "misses"},
}};

// Where a label stands in the table, and so in the stacking list; the table's size for a
// label that it lacks, which no caller can index with.
constexpr std::size_t labelIndex(rules::ScoreLabel label) {
    return static_cast<std::size_t>(
        std::find_if(labels.begin(), labels.end(),
                     [label](const LabelPlace& place) { return place.label == label; }) -
        labels.begin());
}

static_assert(labelIndex(rules::ScoreLabel::hits) < labels.size() &&
                  labelIndex(rules::ScoreLabel::targets) < labels.size() &&
                  labelIndex(rules::ScoreLabel::misses) < labels.size(),
              "every label that the rules write has a place on the form");

// The labels as a reader meets them on the screen: top to bottom, then left to right.
inline constexpr std::array<rules::ScoreLabel, labels.size()> screenOrder = [] {
    std::array<LabelPlace, labels.size()> sorted = labels;
    std::sort(sorted.begin(), sorted.end(), [](const LabelPlace& a, const LabelPlace& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    std::array<rules::ScoreLabel, labels.size()> order{};
    std::transform(sorted.begin(), sorted.end(), order.begin(),
                   [](const LabelPlace& place) { return place.label; });
    return order;
}();

inline constexpr std::chrono::milliseconds tickInterval{50};

inline constexpr std::string_view newCaption = "&new";
inline constexpr std::string_view pullCaption = "&pull";

} // namespace window::form
