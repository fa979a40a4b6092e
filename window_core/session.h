#pragma once

#include "rules/game.h"
#include "rules/random_source.h"
#include "window_core/auto_scroll.h"
#include "window_core/dirty_area.h"
#include "window_core/field.h"
#include "window_core/pointer_router.h"

#include <cstdint>

namespace window {

// What an event changed for the screen: whether the bars and the client they leave must be
// placed again, and the area to repaint.
struct SessionChanges {
    bool layoutChanged = false;
    DirtyArea dirty;
};

// How the window starts: the resolution that places the labels, the style's scroll-bar
// thickness and the area that the client and the bars share.
struct SessionStart {
    std::int32_t dotsPerInch = 0;
    std::int32_t textHeight = 0;
    std::int32_t scrollBarThickness = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The game without a toolkit, assembled once for the window, the tests, the fuzzer and the
// benchmarks: the field, the play rules on it and the pointer routing. Every event that
// changes the field ends with the scroll bars laid out once, and what changed is kept for
// the next frame.
class Session {
public:
    Session(Field::TextMeasure measure, rules::RandomSource& random);

    // Places the labels at their design places scaled for the resolution, sizes the field,
    // then runs the form's creation.
    void start(const SessionStart& start);

    void pull();
    void startNew();
    void tick();
    // Each scores what it meant, and returns that for whoever checks it.
    PointerOutcome press(const PointerEvent& event);
    PointerOutcome release(const PointerEvent& event);
    void resize(std::int32_t width, std::int32_t height);
    void scrollTo(ScrollAxis axis, std::int32_t position);
    void setScrollBarThickness(std::int32_t thickness);

    // Lays the bars out if anything changed since; after a failed event the window calls it
    // to show what was done.
    void settle();
    SessionChanges takeChanges();

    [[nodiscard]] const Field& field() const { return field_; }
    [[nodiscard]] const rules::Score& score() const { return game_.score(); }
    [[nodiscard]] const PointerRouter& router() const { return router_; }

private:
    PointerOutcome score(const PointerOutcome& outcome);

    Field field_;
    rules::Game game_;
    PointerRouter router_;
    // What the last changes taken left on screen, to tell whether the bars moved since.
    ScrollLayout shownLayout_;
    std::int32_t shownThickness_ = 0;
};

} // namespace window
