#include "window/field_view.h"

#include "window/field_painter.h"
#include "window_core/auto_scroll.h"
#include "window_core/field.h"
#include "window_core/pointer_router.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

namespace window {

namespace {

MouseButton buttonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return MouseButton::left;
    case Qt::RightButton:
        return MouseButton::right;
    case Qt::MiddleButton:
        return MouseButton::middle;
    default:
        return MouseButton::other;
    }
}

PointerEvent pointerEventOf(const QMouseEvent& event, bool doubleClick) {
    const QPointF position = event.position();
    PointerEvent pointer;
    pointer.button = buttonOf(event.button());
    // The input rules take client coordinates as signed 16-bit values, as desktop mouse
    // messages have long carried them; a position past that range wraps instead of
    // overflowing.
    pointer.x = static_cast<std::int16_t>(static_cast<std::int32_t>(std::floor(position.x())));
    pointer.y = static_cast<std::int16_t>(static_cast<std::int32_t>(std::floor(position.y())));
    pointer.doubleClick = doubleClick;
    return pointer;
}

} // namespace

FieldCanvas::FieldCanvas(const Field& field, FieldViewListener& listener, QWidget* parent)
    : QWidget(parent)
    , field_(field)
    , listener_(listener) {
    // Every pixel of the region asked for is painted, so Qt need not clear anything first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Focus rests on the field, where a screen reader reads the score out; no key plays.
    setFocusPolicy(Qt::StrongFocus);
}

void FieldCanvas::paintEvent(QPaintEvent* event) {
    try {
        QElapsedTimer clock;
        clock.start();
        QPainter painter(this);
        paintField(painter, event->region() & rect(), field_, font(), palette());
        lastPaintMilliseconds_ = clock.elapsed();
    } catch (...) {
        listener_.paintFailed(std::current_exception());
    }
}

void FieldCanvas::mousePressEvent(QMouseEvent* event) {
    listener_.pointerPressed(pointerEventOf(*event, false));
    event->accept();
}

void FieldCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    listener_.pointerPressed(pointerEventOf(*event, true));
    event->accept();
}

void FieldCanvas::mouseReleaseEvent(QMouseEvent* event) {
    listener_.pointerReleased(pointerEventOf(*event, false));
    event->accept();
}

FieldView::FieldView(const Field& field, FieldViewListener& listener, QWidget* parent)
    : QWidget(parent)
    , field_(field)
    , listener_(listener)
    , canvas_(new FieldCanvas(field, listener, this)) {
    // The main window's layout leaves a central widget that would get no area at its old
    // size and place, so the field would keep a size it no longer has; one pixel it keeps.
    setMinimumSize(1, 1);
}

QScrollBar* FieldView::makeBar(ScrollAxis axis) {
    // The style draws the bar, so that it looks as every other bar on the desktop.
    auto* bar =
        new QScrollBar(axis == ScrollAxis::horizontal ? Qt::Horizontal : Qt::Vertical, this);
    // A plain bar steps one pixel per arrow click; QScrollArea steps 20, and so does the field,
    // as every scrolled view on the desktop.
    constexpr int scrollAreaSingleStep = 20;
    bar->setSingleStep(scrollAreaSingleStep);
    // Only the player's own moves arrive here: showLayout() blocks the bars' signals.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, axis](int value) { listener_.scrolled(axis, value); });
    return bar;
}

int FieldView::styleScrollBarThickness() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

bool FieldView::barShown(ScrollAxis axis) const {
    const QScrollBar* bar = this->bar(axis);
    return bar != nullptr && bar->isVisible();
}

void FieldView::resizeEvent(QResizeEvent* event) {
    listener_.fieldResized(event->size().width(), event->size().height());
}

void FieldView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        listener_.scrollBarThicknessChanged(styleScrollBarThickness());
    }
}

void FieldView::showLayout() {
    const ScrollLayout& layout = field_.scrollLayout();
    canvas_->setGeometry(0, 0, layout.clientWidth, layout.clientHeight);
    const int thickness = field_.scrollBarThickness();
    // Bars are made the first time they are needed: most games start without one.
    const auto place = [this](QScrollBar*& bar, ScrollAxis axis, const ScrollBarState& state,
                              const QRect& where) {
        if (!state.shown) {
            if (bar != nullptr) {
                bar->hide();
            }
            return;
        }
        if (bar == nullptr) {
            bar = makeBar(axis);
        }
        const QSignalBlocker blocker(bar);
        bar->setGeometry(where);
        bar->setRange(0, state.maximum());
        bar->setPageStep(std::max(state.page, 1));
        bar->setValue(state.position);
        bar->show();
    };
    place(horizontal_, ScrollAxis::horizontal, layout.horizontal,
          QRect(0, layout.clientHeight, layout.clientWidth, thickness));
    place(vertical_, ScrollAxis::vertical, layout.vertical,
          QRect(layout.clientWidth, 0, thickness, layout.clientHeight));
}

} // namespace window
