#pragma once

#include "window_core/form_description.h"
#include "window_core/stacking_list.h"

#include <QAccessible>
#include <QRect>

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace window {

class FieldCanvas;

// What assistive technology reads of the field: the three labels as static texts named by
// their current text, in the screen's order, the whole score as the field's name, the
// number of targets in flight as its description, and each change of the score as a
// notification, which screen readers speak wherever focus is. Targets are not exposed one
// by one, and nothing offers an action: play stays with the mouse.
class FieldAccessibility {
public:
    using Listener = std::function<void(QAccessibleEvent& event)>;

    explicit FieldAccessibility(FieldCanvas& canvas);

    // Where the events go: to Qt, which hands them to assistive technology while one
    // listens. Tests listen here instead; off screen, Qt has nobody to hand them to.
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // Tells assistive technology which labels changed their text or place, and whether the
    // number in flight changed, since the last call. Called after every handler.
    void announceChanges();
    // A menu command runs next, and the menu may have told assistive technology that focus
    // is on its item: the next announcement ends by saying that focus is in the field, where
    // it stayed.
    void returnFocusAfterMenu() { focusFromMenu_ = true; }

private:
    struct Told {
        std::string text;
        QRect place; // in field coordinates
    };

    void raise(QAccessibleInterface* interface, QAccessible::Event type) const;

    FieldCanvas& canvas_;
    Listener listener_;
    bool toldOnce_ = false;
    std::array<Told, form::labels.size()> told_{};
    std::size_t toldInFlight_ = 0;
    bool focusFromMenu_ = false;
};

} // namespace window
