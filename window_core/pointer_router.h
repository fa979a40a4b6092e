#pragma once

#include "rules/target.h"
#include "window_core/stacking_list.h"

#include <cstdint>

namespace window {

enum class MouseButton : std::uint8_t { left, right, middle, other };

// A press or release as the platform reports it, in client coordinates of the field,
// which arrive as signed 16-bit values.
struct PointerEvent {
    MouseButton button = MouseButton::left;
    std::int16_t x = 0;
    std::int16_t y = 0;
    // Set on the second press of a quick double-click.
    bool doubleClick = false;
};

// What a press or a release means for the game.
struct PointerOutcome {
    enum class Kind : std::uint8_t { nothing, hit, miss };
    Kind kind = Kind::nothing;
    // The target shot, for a hit.
    TargetId target = 0;

    friend bool operator==(const PointerOutcome&, const PointerOutcome&) = default;
};

// Decides what each press and release on the field means. Whoever takes a left press
// holds the mouse until the left release, and is clicked when it was pressed plainly and
// the release lands inside it; a press on a target is a hit at once. A left press while the
// mouse is held means the release before it was lost.
class PointerRouter {
public:
    explicit PointerRouter(const StackingList& elements)
        : elements_(elements) {}

    PointerOutcome press(const PointerEvent& event);
    // The client size tells whether a release on the empty field lands inside the window.
    PointerOutcome release(const PointerEvent& event, std::int32_t clientWidth,
                           std::int32_t clientHeight);

    // Who holds the mouse now, if anyone; a target that is gone holds nothing.
    [[nodiscard]] bool holdsMouse(Element& holder) const;

private:
    // Returns who receives an event at the point: the holder while it is on the field.
    [[nodiscard]] Element receiverAt(std::int32_t x, std::int32_t y) const;

    const StackingList& elements_;
    bool held_ = false;
    Element holder_;
    bool clickMark_ = false;
};

} // namespace window
