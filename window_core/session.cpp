#include "window_core/session.h"

#include "window_core/form_description.h"
#include "window_core/resolution.h"

#include <string>
#include <utility>

namespace window {

Session::Session(Field::TextMeasure measure, rules::RandomSource& random, ShotHandler& shots)
    : field_(std::move(measure))
    , game_(field_, random)
    , router_(field_.elements(), shots) {}

void Session::placeLabels(std::int32_t dotsPerInch, std::int32_t textHeight) {
    for (const form::LabelPlace& place : form::labels) {
        field_.placeLabel(place.label, scaledLabelCoordinate(place.left, dotsPerInch, textHeight),
                          scaledLabelCoordinate(place.top, dotsPerInch, textHeight),
                          std::string(place.caption));
    }
    settle();
}

void Session::formCreate() {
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

void Session::press(const PointerEvent& event) {
    router_.press(event);
    settle();
}

void Session::release(const PointerEvent& event) {
    router_.release(event, field_.fieldWidth(), field_.fieldHeight());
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

void Session::hit(TargetId target) {
    game_.vanilla(target);
}

void Session::miss() {
    game_.FormClick();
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
