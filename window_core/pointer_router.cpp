#include "window_core/pointer_router.h"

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

void PointerRouter::press(const PointerEvent& event) {
    if (event.button == MouseButton::other) {
        return;
    }
    const Element receiver = receiverAt(event.x, event.y);
    const bool left = event.button == MouseButton::left;
    if (left) {
        // Whoever takes the mouse on a left press keeps it to the release; a plain press
        // also marks it for a click, the second press of a double-click on the field does not.
        held_ = true;
        holder_ = receiver;
        clickMark_ = receiver.kind != Element::Kind::window || !event.modifiers.doubleClick;
    }
    if (receiver.kind == Element::Kind::target) {
        const TTarget* target = elements_.findTarget(receiver.target);
        if (target == nullptr) {
            return;
        }
        const Shot shot{event.button, event.modifiers, event.x - target->left,
                        event.y - target->top};
        // The hit destroys the target, and with it the hold and the mark.
        shots_.vanilla(receiver.target, shot);
    }
}

void PointerRouter::release(const PointerEvent& event, std::int32_t clientWidth,
                            std::int32_t clientHeight) {
    if (event.button != MouseButton::left) {
        return;
    }
    Element receiver;
    if (!holdsMouse(receiver)) {
        // Nobody holds the mouse, so nobody carries a click mark: the release means nothing.
        held_ = false;
        clickMark_ = false;
        return;
    }
    const bool marked = clickMark_;
    held_ = false;
    clickMark_ = false;
    if (!marked) {
        return;
    }
    if (receiver.kind == Element::Kind::window) {
        const bool inside =
            event.x >= 0 && event.x < clientWidth && event.y >= 0 && event.y < clientHeight;
        if (inside) {
            shots_.FormClick();
        }
    }
    // A click on a label, released inside it or not, scores nothing.
}

} // namespace window
