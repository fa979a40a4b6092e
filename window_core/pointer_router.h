#pragma once

#include "rules/interface.h"
#include "rules/target.h"
#include "window_core/stacking_list.h"

#include <cstdint>

namespace window {

enum class MouseButton : std::uint8_t { left, right, middle, other };

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    // Set on the second press of a quick double-click.
    bool doubleClick = false;
};

// A press or release as the platform reports it, in client coordinates of the field,
// which arrive as signed 16-bit values.
struct PointerEvent {
    MouseButton button = MouseButton::left;
    std::int16_t x = 0;
    std::int16_t y = 0;
    Modifiers modifiers;
};

// A shot at a target: where it was pressed, relative to the target's top-left corner.
struct Shot {
    MouseButton button = MouseButton::left;
    Modifiers modifiers;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class ShotHandler : public rules::Interface {
public:
    virtual void vanilla(TargetId target, const Shot& shot) = 0;
    virtual void FormClick() = 0;
};

// Decides what each press and release on the field means. Whoever takes a left press
// holds the mouse until the left release, and is clicked when it was pressed plainly and
// the release lands inside it; a press on a target is a hit at once.
class PointerRouter {
public:
    PointerRouter(const StackingList& elements, ShotHandler& shots)
        : elements_(elements)
        , shots_(shots) {}

    void press(const PointerEvent& event);
    // The client size tells whether a release on the empty field lands inside the window.
    void release(const PointerEvent& event, std::int32_t clientWidth, std::int32_t clientHeight);

    // Who holds the mouse now, if anyone; a target that is gone holds nothing.
    [[nodiscard]] bool holdsMouse(Element& holder) const;

private:
    // Returns who receives an event at the point: the holder while it is on the field.
    [[nodiscard]] Element receiverAt(std::int32_t x, std::int32_t y) const;

    const StackingList& elements_;
    ShotHandler& shots_;
    bool held_ = false;
    Element holder_;
    bool clickMark_ = false;
};

} // namespace window
