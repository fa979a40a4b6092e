#include "window/field.h"

#include <algorithm>
#include <utility>

namespace window {

void Field::setLabelText(ScoreLabel label, std::string text) {
    elements_.label(label).text = std::move(text);
    unmeasured_.at(static_cast<std::size_t>(label)) = true;
    repaint_ = true;
}

void Field::measureLabels() {
    for (const ScoreLabel label : {ScoreLabel::hits, ScoreLabel::targets, ScoreLabel::misses}) {
        bool& unmeasured = unmeasured_.at(static_cast<std::size_t>(label));
        if (unmeasured) {
            LabelElement& element = elements_.label(label);
            const TextSize size = measure_(element.text);
            element.width = size.width;
            element.height = size.height;
            unmeasured = false;
        }
    }
}

void Field::placeLabel(ScoreLabel label, std::int32_t left, std::int32_t top, std::string text) {
    LabelElement& element = elements_.label(label);
    element.left = left;
    element.top = top;
    setLabelText(label, std::move(text));
}

TargetId Field::addTarget(const TTarget& target) {
    repaint_ = true;
    return elements_.addTarget(target);
}

void Field::removeTarget(TargetId target) {
    if (elements_.removeTarget(target)) {
        repaint_ = true;
    }
}

void Field::visitTargetsNewestFirst(rules::FunctionRef<rules::Visit(TTarget&)> visitor) {
    if (elements_.targetCount() == 0) {
        return;
    }
    elements_.visitTargetsNewestFirst(visitor);
    repaint_ = true;
}

void Field::setBackground(rules::Colour colour) {
    background_ = colour;
    repaint_ = true;
}

void Field::resize(std::int32_t outerWidth, std::int32_t outerHeight) {
    outerWidth_ = std::max(outerWidth, 0);
    outerHeight_ = std::max(outerHeight, 0);
    repaint_ = true;
}

void Field::setScrollBarThickness(std::int32_t thickness) {
    thickness_ = std::max(thickness, 0);
}

void Field::layOutScrollBars() {
    measureLabels();
    const ScrollOutcome outcome = window::layOutScrollBars(
        ScrollRequest{outerWidth_, outerHeight_, thickness_, elements_.furthestEdges(),
                      layout_.horizontal.position, layout_.vertical.position});
    if (outcome.shiftX != 0 || outcome.shiftY != 0) {
        elements_.shift(outcome.shiftX, outcome.shiftY);
        repaint_ = true;
    }
    if (outcome.layout != layout_) {
        layout_ = outcome.layout;
        repaint_ = true;
    }
}

void Field::scrollTo(ScrollAxis axis, std::int32_t position) {
    ScrollBarState& bar = axis == ScrollAxis::horizontal ? layout_.horizontal : layout_.vertical;
    const std::int32_t maximum = bar.shown ? std::max(bar.range - bar.page, 0) : 0;
    const std::int32_t clamped = std::clamp(position, 0, maximum);
    const std::int32_t distance = bar.position - clamped;
    if (distance == 0) {
        return;
    }
    bar.position = clamped;
    if (axis == ScrollAxis::horizontal) {
        elements_.shift(distance, 0);
    } else {
        elements_.shift(0, distance);
    }
    repaint_ = true;
}

bool Field::takeRepaintRequest() {
    return std::exchange(repaint_, false);
}

} // namespace window
