#include "window_core/session.h"

#include "rules/random_source.h"
#include "window_core/auto_scroll.h"
#include "window_core/field.h"
#include "window_core/pointer_router.h"

#include <cstdint>
#include <utility>

namespace window {

Session::Session(Field::TextMeasure measure, rules::RandomSource& random)
    : field_(std::move(measure))
    , game_(field_, random)
    , router_(field_.elements()) {}

void Session::start(const SessionStart& start) {
    field_.placeLabels(start.dotsPerInch, start.textHeight);
    field_.setScrollBarThickness(start.scrollBarThickness);
    field_.resize(start.width, start.height);
    game_.FormCreate();
    settle();
}

void Session::pull() {
    game_.pullClick();
    settle();
}

void Session::startNew() {
    game_.newClick();
    settle();
}

void Session::tick() {
    game_.movetimerTimer();
    settle();
}

PointerOutcome Session::press(const PointerEvent& event) {
    return score(router_.press(event));
}

PointerOutcome Session::release(const PointerEvent& event) {
    return score(router_.release(event, field_.fieldWidth(), field_.fieldHeight()));
}

PointerOutcome Session::score(const PointerOutcome& outcome) {
    switch (outcome.kind) {
    case PointerOutcome::Kind::hit:
        game_.vanilla(outcome.target);
        break;
    case PointerOutcome::Kind::miss:
        game_.FormClick();
        break;
    case PointerOutcome::Kind::nothing:
        // Routing alone changes nothing on the field, so there is nothing to settle.
        return outcome;
    }
    settle();
    return outcome;
}

void Session::resize(std::int32_t width, std::int32_t height) {
    field_.resize(width, height);
    settle();
}

void Session::scrollTo(ScrollAxis axis, std::int32_t position) {
    field_.scrollTo(axis, position);
    settle();
}

void Session::setScrollBarThickness(std::int32_t thickness) {
    field_.setScrollBarThickness(thickness);
    settle();
}

void Session::settle() {
    field_.layOutScrollBars();
}

SessionChanges Session::takeChanges() {
    // Most ticks move targets and leave the bars as they were, hidden ones above all, whose
    // range follows the targets but is never shown.
    const ScrollLayout& layout = field_.scrollLayout();
    const auto placedAlike = [](const ScrollBarState& bar, const ScrollBarState& shown) {
        return bar.shown ? bar == shown : !shown.shown;
    };
    const bool layoutChanged = layout.clientWidth != shownLayout_.clientWidth ||
                               layout.clientHeight != shownLayout_.clientHeight ||
                               !placedAlike(layout.horizontal, shownLayout_.horizontal) ||
                               !placedAlike(layout.vertical, shownLayout_.vertical) ||
                               field_.scrollBarThickness() != shownThickness_;
    shownLayout_ = layout;
    shownThickness_ = field_.scrollBarThickness();
    return SessionChanges{layoutChanged, field_.takeDirtyArea()};
}

} // namespace window
