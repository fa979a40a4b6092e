#include "tests/support/step_chooser.h"

#include "tests/support/window_check.h"
#include "tests/support/window_steps.h"
#include "window_core/auto_scroll.h"
#include "window_core/field.h"
#include "window_core/stacking_list.h"

#include <QRect>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace window::check {

namespace {

QRect cornerOf(const WindowCheck& check) {
    const QRect bottom = check.barInWindow(ScrollAxis::horizontal);
    const QRect right = check.barInWindow(ScrollAxis::vertical);
    if (bottom.isEmpty() || right.isEmpty()) {
        return {};
    }
    return {right.left(), bottom.top(), right.width(), bottom.height()};
}

Step pointerStep(Step::Kind kind, Qt::MouseButton button, QPoint at) {
    Step step;
    step.kind = kind;
    step.button = button;
    step.at = at;
    return step;
}

// A wheel moves a bar three lines of 20 pixels a notch.
constexpr int pixelsPerNotch = 60;

} // namespace

Area areaAt(const WindowCheck& check, QPoint at) {
    if (!check.window().rect().contains(at)) {
        return Area::outside;
    }
    if (check.canvasInWindow().contains(at)) {
        return Area::field;
    }
    if (check.barInWindow(ScrollAxis::horizontal).contains(at)) {
        return Area::bottomBar;
    }
    if (check.barInWindow(ScrollAxis::vertical).contains(at)) {
        return Area::rightBar;
    }
    return at.y() < check.canvasInWindow().top() ? Area::menuBar : Area::corner;
}

const char* nameOf(Area area) {
    switch (area) {
    case Area::field:
        return "the field";
    case Area::bottomBar:
        return "the bottom bar";
    case Area::rightBar:
        return "the right bar";
    case Area::corner:
        return "the corner";
    case Area::menuBar:
        return "the menu bar";
    case Area::outside:
        break;
    }
    return "outside";
}

Step StepChooser::next(const WindowCheck& check) {
    if (planned_.empty()) {
        const bool bars = check.model().scrollLayout().horizontal.shown ||
                          check.model().scrollLayout().vertical.shown;
        const int roll = below(100);
        if (check.firstFrameHeld() && roll < 8) {
            Step step;
            step.kind = Step::Kind::firstFrame;
            // Sooner or later than the window's own timers of its start.
            step.amount = below(300);
            return step;
        }
        if (bars && check.buttonsHeld() == Qt::NoButton && roll < 14) {
            planAcrossTheBars(check);
        } else if (bars && roll < 18) {
            planScrollToTheEnd(check);
        } else if (roll < 20 || (check.model().elements().targetCount() == 1 && roll < 40)) {
            // A failed shot at the last target must still stop the timer.
            planFailure(check);
        }
    }
    if (planned_.empty()) {
        return fresh(check);
    }
    const Step step = planned_.front();
    planned_.pop_front();
    return step;
}

Step StepChooser::fresh(const WindowCheck& check) {
    Step step;
    const int roll = below(100);
    if (roll < 30) {
        step.kind = Step::Kind::tick;
        step.repeat = 1 + below(below(4) == 0 ? 40 : 4);
    } else if (roll < 36) {
        step.kind = Step::Kind::pullKey;
    } else if (roll < 39) {
        // A held button cannot also click the menu.
        step.kind =
            check.buttonsHeld() == Qt::NoButton ? Step::Kind::pullMenu : Step::Kind::pullKey;
    } else if (roll < 41) {
        step.kind = Step::Kind::newKey;
    } else if (roll < 42) {
        step.kind = check.buttonsHeld() == Qt::NoButton ? Step::Kind::newMenu : Step::Kind::newKey;
    } else if (roll < 46) {
        step.kind = Step::Kind::resize;
        step.size = size();
    } else if (roll < 50) {
        step.kind = Step::Kind::move;
        step.at = point(check);
    } else {
        pointer(check, step);
    }
    return step;
}

QSize StepChooser::size() {
    switch (below(6)) {
    case 0:
        return {below(60), below(90)};
    case 1:
        return {below(3200), below(2400)};
    default:
        return {300 + below(500), 200 + below(400)};
    }
}

QPoint StepChooser::within(const QRect& rect) {
    return rect.topLeft() +
           QPoint(below(std::max(rect.width(), 1)), below(std::max(rect.height(), 1)));
}

// Somewhere worth pressing: a target, its edges, a label, a bar, the corner, the menu bar, the
// empty field, or outside the window.
QPoint StepChooser::point(const WindowCheck& check) {
    const QRect canvas = check.canvasInWindow();
    const QRect bottom = check.barInWindow(ScrollAxis::horizontal);
    const QRect right = check.barInWindow(ScrollAxis::vertical);
    switch (below(9)) {
    case 0:
    case 1:
    case 2: {
        std::vector<TTarget> targets;
        check.model().elements().forEachTargetOldestFirst(
            [&](const TTarget& t) { targets.push_back(t); });
        if (targets.empty()) {
            break;
        }
        const TTarget& target =
            targets.at(static_cast<std::size_t>(below(static_cast<int>(targets.size()))));
        // The edges too: the right and bottom lines lie outside the target.
        return canvas.topLeft() + QPoint(target.left - 1 + below(TTarget::width + 2),
                                         target.top - 1 + below(TTarget::height + 2));
    }
    case 3: {
        const LabelElement& label =
            check.model().elements().labels().at(static_cast<std::size_t>(below(3)));
        return canvas.topLeft() + QPoint(label.left + below(std::max(label.width, 1)),
                                         label.top + below(std::max(label.height, 1)));
    }
    case 4:
        if (!bottom.isEmpty() || !right.isEmpty()) {
            return within(bottom.isEmpty() || (!right.isEmpty() && below(2) == 0) ? right : bottom);
        }
        break;
    case 5:
        if (const QRect corner = cornerOf(check); !corner.isEmpty()) {
            return within(corner);
        }
        break;
    case 6:
        return within(check.menuItemInWindow(below(2) == 0).adjusted(-10, 0, 30, 0));
    case 7:
        return {below(2) == 0 ? -1 - below(40) : check.window().width() + below(40),
                below(check.window().height() + 40) - 20};
    default:
        break;
    }
    return within(canvas.isEmpty() ? check.window().rect() : canvas);
}

void StepChooser::pointer(const WindowCheck& check, Step& step) {
    static constexpr std::array<Qt::MouseButton, 3> buttons{Qt::LeftButton, Qt::RightButton,
                                                            Qt::MiddleButton};
    const Qt::MouseButtons held = check.buttonsHeld();
    step.at = point(check);
    if (held != Qt::NoButton && below(3) != 0) {
        step.kind = Step::Kind::release;
        for (const Qt::MouseButton button : buttons) {
            if ((held & button) != 0) {
                step.button = button;
                break;
            }
        }
        return;
    }
    step.button = buttons.at(static_cast<std::size_t>(below(below(4) == 0 ? 3 : 1)));
    if ((held & step.button) != 0) {
        step.kind = Step::Kind::release;
    } else if (held == Qt::NoButton && below(4) == 0) {
        step.kind = Step::Kind::doubleClick;
    } else {
        step.kind = Step::Kind::press;
    }
}

std::optional<QPoint> StepChooser::emptyFieldPoint(const WindowCheck& check) {
    const QRect canvas = check.canvasInWindow();
    if (canvas.isEmpty()) {
        return std::nullopt;
    }
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QPoint at = within(canvas);
        const QPoint onField = at - canvas.topLeft();
        if (check.model().elements().topmostAt(onField.x(), onField.y()).kind ==
            Element::Kind::window) {
            return at;
        }
    }
    return std::nullopt;
}

// A press on the empty field let go over each part of the window that a bar takes, or the
// other way round; a left release over a bar or the corner must score no miss.
void StepChooser::planAcrossTheBars(const WindowCheck& check) {
    const std::optional<QPoint> onField = emptyFieldPoint(check);
    if (!onField) {
        return;
    }
    std::vector<QRect> barParts;
    for (const QRect& part : {check.barInWindow(ScrollAxis::horizontal),
                              check.barInWindow(ScrollAxis::vertical), cornerOf(check)}) {
        if (!part.isEmpty()) {
            barParts.push_back(part);
        }
    }
    const QPoint onBar =
        within(barParts.at(static_cast<std::size_t>(below(static_cast<int>(barParts.size())))));
    const Qt::MouseButton button = below(5) == 0 ? Qt::RightButton : Qt::LeftButton;
    const bool reverse = below(4) == 0;
    planned_.push_back(pointerStep(Step::Kind::press, button, reverse ? onBar : *onField));
    if (below(3) == 0) {
        // The pointer may pass over other parts on its way.
        Step move;
        move.kind = Step::Kind::move;
        move.at = point(check);
        planned_.push_back(move);
    }
    planned_.push_back(pointerStep(Step::Kind::release, button, reverse ? *onField : onBar));
}

// A bar wheeled to its end, then its range shrunk under it, by a larger window or by targets
// flying out: the field must shift back and be painted where it now stands.
void StepChooser::planScrollToTheEnd(const WindowCheck& check) {
    const ScrollLayout& layout = check.model().scrollLayout();
    const bool vertical = layout.vertical.shown && (!layout.horizontal.shown || below(2) == 0);
    const ScrollBarState& bar = vertical ? layout.vertical : layout.horizontal;
    Step wheel;
    wheel.kind = Step::Kind::wheel;
    wheel.at = within(check.barInWindow(vertical ? ScrollAxis::vertical : ScrollAxis::horizontal));
    wheel.amount = -(((bar.maximum() - bar.position) / pixelsPerNotch) + 2);
    planned_.push_back(wheel);
    Step shrink;
    if (below(2) == 0) {
        shrink.kind = Step::Kind::resize;
        shrink.size = check.window().size() + QSize(below(400), below(400));
    } else {
        shrink.kind = Step::Kind::tick;
        shrink.repeat = 5 + below(60);
    }
    planned_.push_back(shrink);
}

// The random source fails within the next few draws; the command or shot that draws it fails
// part way, and the game goes on.
void StepChooser::planFailure(const WindowCheck& check) {
    Step fail;
    fail.kind = Step::Kind::failDraw;
    // A volley takes five draws a target, a hit three.
    fail.amount = below(below(3) == 0 ? 25 : 4);
    planned_.push_back(fail);
    Step next;
    next.kind = check.buttonsHeld() == Qt::NoButton && below(2) == 0 ? Step::Kind::pullMenu
                                                                     : Step::Kind::pullKey;
    // Or a shot at the newest target, which no other covers, where the canvas shows it.
    std::optional<TTarget> newest;
    check.model().elements().forEachTargetOldestFirst([&](const TTarget& t) { newest = t; });
    if (newest && (check.buttonsHeld() & Qt::LeftButton) == 0 && below(3) != 0) {
        const QRect canvas = check.canvasInWindow();
        const QPoint at = canvas.topLeft() + QPoint(newest->left + below(TTarget::width),
                                                    newest->top + below(TTarget::height));
        if (canvas.contains(at)) {
            next = pointerStep(Step::Kind::press, Qt::LeftButton, at);
        }
    }
    planned_.push_back(next);
    Step ticks;
    ticks.kind = Step::Kind::tick;
    ticks.repeat = 1 + below(6);
    planned_.push_back(ticks);
}

} // namespace window::check
