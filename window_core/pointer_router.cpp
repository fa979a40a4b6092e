#include "window_core/pointer_router.h"

#include "window_core/stacking_list.h"

#include <cstdint>

namespace window {

bool PointerRouter::holdsMouse(Element& holder) const {
    if (!held_ || !elements_.contains(holder_)) {
        return false;
    }
    holder = holder_;
    return true;
}

Element PointerRouter::receiverAt(std::int32_t x, std::int32_t y) const {
    Element holder;
    if (holdsMouse(holder)) {
        return holder;
    }
    return elements_.topmostAt(x, y);
}

PointerOutcome PointerRouter::press(const PointerEvent& event) {
    if (event.button == MouseButton::other) {
        return {};
    }
    const bool left = event.button == MouseButton::left;
    // One left button is not pressed twice: a holder still there lost its release, to a
    // message box opened during the press or to a compositor that took the pointer away. That
    // release came outside the field, where it scores nothing, and this press finds its own.
    const Element receiver =
        left ? elements_.topmostAt(event.x, event.y) : receiverAt(event.x, event.y);
    if (left) {
        // Whoever takes the mouse on a left press keeps it to the release; a plain press
        // also marks it for a click, the second press of a double-click on the field does not.
        held_ = true;
        holder_ = receiver;
        clickMark_ = receiver.kind != Element::Kind::window || !event.doubleClick;
    }
    if (receiver.kind != Element::Kind::target) {
        return {};
    }
    // Scoring the hit takes the target off the field, and with it the hold and the mark.
    return {PointerOutcome::Kind::hit, receiver.target};
}

PointerOutcome PointerRouter::release(const PointerEvent& event, std::int32_t clientWidth,
                                      std::int32_t clientHeight) {
    if (event.button != MouseButton::left) {
        return {};
    }
    Element receiver;
    if (!holdsMouse(receiver)) {
        // Nobody holds the mouse, so nobody carries a click mark: the release means nothing.
        held_ = false;
        clickMark_ = false;
        return {};
    }
    const bool marked = clickMark_;
    held_ = false;
    clickMark_ = false;
    // A click on a label, released inside it or not, scores nothing.
    if (!marked || receiver.kind != Element::Kind::window) {
        return {};
    }
    const bool inside =
        event.x >= 0 && event.x < clientWidth && event.y >= 0 && event.y < clientHeight;
    return inside ? PointerOutcome{PointerOutcome::Kind::miss} : PointerOutcome{};
}

} // namespace window
