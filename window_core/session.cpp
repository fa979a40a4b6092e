#include "window_core/session.h"

#include "rules/random_source.h"
#include "window_core/field.h"
#include "window_core/pointer_router.h"
#include "window_core/stacking_list.h"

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

// Routing changes nothing on the field, so there is nothing to settle until it is scored.
PointerOutcome Session::press(const PointerEvent& event) {
    return router_.press(event);
}

PointerOutcome Session::release(const PointerEvent& event) {
    return router_.release(event, field_.fieldWidth(), field_.fieldHeight());
}

void Session::hit(TargetId target) {
    game_.vanilla(target);
    settle();
}

void Session::miss() {
    game_.FormClick();
    settle();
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
    if (field_.layOutScrollBars()) {
        layoutChanged_ = true;
    }
}

SessionChanges Session::takeChanges() {
    return SessionChanges{std::exchange(layoutChanged_, false), field_.takeDirtyArea()};
}

} // namespace window
