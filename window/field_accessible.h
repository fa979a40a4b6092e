#pragma once

#include "window_core/form_description.h"
#include "window_core/stacking_list.h"

#include <QAccessible>
#include <QRect>

#include <array>
#include <cstddef>
#include <functional>
#include <string>

class QMenuBar;

namespace window {

class FieldCanvas;

// What assistive technology reads of the field: the three labels as static texts named by
// their current text, in the screen's order, the whole score as the field's name, the
// number of targets in flight as its description, and what changed of the score as an
// announcement (Qt 6.8 on) or a notification (before), which screen readers speak wherever
// focus is. Targets are not exposed one by one, and nothing offers an action: play stays
// with the mouse.
class FieldAccessibility {
public:
    using Listener = std::function<void(QAccessibleEvent& event)>;

    FieldAccessibility(FieldCanvas& canvas, QMenuBar& menu);
    FieldAccessibility(const FieldAccessibility&) = delete;
    FieldAccessibility& operator=(const FieldAccessibility&) = delete;
    FieldAccessibility(FieldAccessibility&&) = delete;
    FieldAccessibility& operator=(FieldAccessibility&&) = delete;
    ~FieldAccessibility() = default;

    // Where the events go: to Qt, which hands them to assistive technology while one
    // listens. Tests listen here instead; off screen, Qt has nobody to hand them to.
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // Tells assistive technology which labels changed their text or place, and whether the
    // number in flight changed, since the last call. Called after every handler.
    void announceChanges();
    // A menu command runs next. The menu bar tells assistive technology that focus is on its
    // item, some of it after the command has run, and may take the keyboard focus itself:
    // once it is done, the field has the focus again and assistive technology is told so.
    void returnFocusAfterMenu();

private:
    class FocusReturn;

    struct Told {
        std::string text;
        QRect place; // in field coordinates
    };

    void raise(QAccessibleInterface* interface, QAccessible::Event type) const;
    void tellChange(QAccessibleInterface* field, const QString& changed) const;
    void tellFocusInField() const;

    FieldCanvas& canvas_;
    Listener listener_;
    bool toldOnce_ = false;
    std::array<Told, form::labels.size()> told_{};
    std::size_t toldInFlight_ = 0;
    FocusReturn* focusReturn_; // the canvas's child
};

} // namespace window
