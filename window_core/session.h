#pragma once

#include "rules/game.h"
#include "rules/random_source.h"
#include "window_core/dirty_area.h"
#include "window_core/field.h"
#include "window_core/pointer_router.h"

#include <cstdint>

namespace window {

// What an event changed for the screen: the bars to place again, and the area to repaint.
struct SessionChanges {
    bool layoutChanged = false;
    DirtyArea dirty;
};

// The game without a toolkit, assembled once for the window, the tests, the fuzzer and the
// benchmarks: the field, the play rules on it and the pointer routing. After every event
// the scroll bars are laid out once and what changed is kept for the next frame.
//
// Shots go out to `shots`, whose handlers score them through hit() and miss(), so that the
// window's own handlers stand between a press and the rules.
class Session {
public:
    Session(Field::TextMeasure measure, rules::RandomSource& random, ShotHandler& shots);

    // The labels at their design places, scaled for the resolution, with their captions.
    void placeLabels(std::int32_t dotsPerInch, std::int32_t textHeight);

    void formCreate();
    void pull();
    void startNew();
    void tick();
    void press(const PointerEvent& event);
    void release(const PointerEvent& event);
    void resize(std::int32_t width, std::int32_t height);
    void scrollTo(ScrollAxis axis, std::int32_t position);
    void setScrollBarThickness(std::int32_t thickness);

    // What a shot scores, for the handlers behind `shots`, inside press() and release().
    void hit(TargetId target);
    void miss();

    // Lays the bars out if anything changed since; every event ends with it, and after a
    // failed event the window calls it to show what was done.
    void settle();
    SessionChanges takeChanges();

    [[nodiscard]] const Field& field() const { return field_; }
    [[nodiscard]] const rules::Score& score() const { return game_.score(); }
    [[nodiscard]] const PointerRouter& router() const { return router_; }

private:
    Field field_;
    rules::Game game_;
    PointerRouter router_;
    bool layoutChanged_ = false;
};

} // namespace window
