#include "window_core/field.h"

#include "rules/colour.h"
#include "rules/field_operations.h"
#include "rules/function_ref.h"
#include "window_core/auto_scroll.h"
#include "window_core/form_description.h"
#include "window_core/resolution.h"
#include "window_core/stacking_list.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace window {

void Field::markDirty(const LabelElement& label) {
    dirty_.add(label.left, label.top, label.width, label.height, layout_.clientWidth,
               layout_.clientHeight);
}

void Field::markDirty(const TTarget& target) {
    dirty_.add(target.left, target.top, TTarget::width, TTarget::height, layout_.clientWidth,
               layout_.clientHeight);
}

void Field::setLabelText(ScoreLabel label, std::string text) {
    LabelElement& element = elements_.label(label);
    // "pull" rewrites the hits text unchanged; that shows nothing new.
    if (element.text == text) {
        return;
    }
    markDirty(element);
    element.text = std::move(text);
    unmeasured_.set(form::labelIndex(label));
    layoutStale_ = true;
}

void Field::measureLabels() {
    for (const form::LabelPlace& place : form::labels) {
        const std::size_t index = form::labelIndex(place.label);
        if (unmeasured_.test(index)) {
            LabelElement& element = elements_.label(place.label);
            const TextSize size = measure_(element.text);
            element.width = size.width;
            element.height = size.height;
            markDirty(element);
            unmeasured_.reset(index);
        }
    }
}

void Field::placeLabels(std::int32_t dotsPerInch, std::int32_t textHeight) {
    for (const form::LabelPlace& place : form::labels) {
        LabelElement& element = elements_.label(place.label);
        element.left = scaledLabelCoordinate(place.left, dotsPerInch, textHeight);
        element.top = scaledLabelCoordinate(place.top, dotsPerInch, textHeight);
        element.text = std::string(place.caption);
    }
    unmeasured_.set();
    dirty_.addWholeField();
    layoutStale_ = true;
}

TargetId Field::addTarget(const TTarget& target) {
    const TargetId id = elements_.addTarget(target);
    markDirty(target);
    layoutStale_ = true;
    return id;
}

void Field::removeTarget(TargetId target) {
    const TTarget* found = elements_.findTarget(target);
    if (found == nullptr) {
        return;
    }
    markDirty(*found);
    elements_.removeTarget(target);
    layoutStale_ = true;
}

void Field::visitTargetsNewestFirst(rules::FunctionRef<rules::Visit(TTarget&)> visitor) {
    if (elements_.targetCount() == 0) {
        return;
    }
    layoutStale_ = true;
    if (dirty_.wholeField()) {
        elements_.visitTargetsNewestFirst(visitor);
        return;
    }
    // A target repaints the area it left and the area it now covers; both are one strip
    // when it moved less than its width.
    elements_.visitTargetsNewestFirst([this, &visitor](TTarget& target) {
        const std::int64_t before = target.left;
        const rules::Visit visit = visitor(target);
        const std::int64_t after = target.left;
        if (std::abs(after - before) < TTarget::width) {
            dirty_.add(std::min(before, after), target.top,
                       std::abs(after - before) + TTarget::width, TTarget::height,
                       layout_.clientWidth, layout_.clientHeight);
        } else {
            dirty_.add(before, target.top, TTarget::width, TTarget::height, layout_.clientWidth,
                       layout_.clientHeight);
            markDirty(target);
        }
        return visit;
    });
}

void Field::setBackground(rules::Colour colour) {
    background_ = colour;
    dirty_.addWholeField();
}

void Field::resize(std::int32_t outerWidth, std::int32_t outerHeight) {
    outerWidth_ = std::max(outerWidth, 0);
    outerHeight_ = std::max(outerHeight, 0);
    dirty_.addWholeField();
    layoutStale_ = true;
}

void Field::setScrollBarThickness(std::int32_t thickness) {
    thickness_ = std::max(thickness, 0);
    layoutStale_ = true;
}

bool Field::layOutScrollBars() {
    if (!std::exchange(layoutStale_, false)) {
        return false;
    }
    measureLabels();
    const ScrollOutcome outcome = window::layOutScrollBars(
        ScrollRequest{outerWidth_, outerHeight_, thickness_, elements_.furthestEdges(),
                      layout_.horizontal.position, layout_.vertical.position});
    if (outcome.shiftX != 0 || outcome.shiftY != 0) {
        elements_.shift(outcome.shiftX, outcome.shiftY);
        dirty_.addWholeField();
    }
    // A bar's range changes as targets fly; only a new client size repaints the field.
    if (outcome.layout.clientWidth != layout_.clientWidth ||
        outcome.layout.clientHeight != layout_.clientHeight) {
        dirty_.addWholeField();
    }
    layout_ = outcome.layout;
    return true;
}

void Field::scrollTo(ScrollAxis axis, std::int32_t position) {
    ScrollBarState& bar = axis == ScrollAxis::horizontal ? layout_.horizontal : layout_.vertical;
    const std::int32_t clamped = std::clamp(position, 0, bar.shown ? bar.maximum() : 0);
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
    dirty_.addWholeField();
    layoutStale_ = true;
}

DirtyArea Field::takeDirtyArea() {
    DirtyArea taken = std::exchange(dirty_, DirtyArea{});
    // Past half the field, one whole paint is cheaper than many small ones.
    if (!taken.wholeField() &&
        2 * taken.area() > std::int64_t{layout_.clientWidth} * layout_.clientHeight) {
        taken.addWholeField();
    }
    return taken;
}

} // namespace window
