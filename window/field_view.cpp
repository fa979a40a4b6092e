#include "window/field_view.h"

#include "window/field_painter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstdint>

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
    // Positions reach the rules as signed 16-bit client coordinates; wider values wrap.
    pointer.x = static_cast<std::int16_t>(static_cast<std::int32_t>(std::floor(position.x())));
    pointer.y = static_cast<std::int16_t>(static_cast<std::int32_t>(std::floor(position.y())));
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    pointer.modifiers.shift = modifiers.testFlag(Qt::ShiftModifier);
    pointer.modifiers.control = modifiers.testFlag(Qt::ControlModifier);
    pointer.modifiers.alt = modifiers.testFlag(Qt::AltModifier);
    pointer.modifiers.doubleClick = doubleClick;
    return pointer;
}

} // namespace

FieldCanvas::FieldCanvas(const Field& field, FieldViewListener& listener, QWidget* parent)
    : QWidget(parent)
    , field_(field)
    , listener_(listener) {
    // Every pixel is painted each frame, so Qt need not clear anything first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FieldCanvas::paintEvent(QPaintEvent* /*event*/) {
    if (frame_.size() != size()) {
        frame_ = QImage(size(), QImage::Format_RGB32);
    }
    paintField(frame_, field_, font(), palette());
    QPainter(this).drawImage(0, 0, frame_);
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
    , listener_(listener)
    , canvas_(new FieldCanvas(field, listener, this))
    , horizontal_(new QScrollBar(Qt::Horizontal, this))
    , vertical_(new QScrollBar(Qt::Vertical, this)) {
    horizontal_->hide();
    vertical_->hide();
    // Only the player's own moves arrive here: showLayout() blocks the bars' signals.
    connect(horizontal_, &QScrollBar::valueChanged, this,
            [this](int value) { listener_.scrolled(ScrollAxis::horizontal, value); });
    connect(vertical_, &QScrollBar::valueChanged, this,
            [this](int value) { listener_.scrolled(ScrollAxis::vertical, value); });
}

int FieldView::scrollBarThickness() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void FieldView::resizeEvent(QResizeEvent* event) {
    listener_.fieldResized(event->size().width(), event->size().height());
}

void FieldView::showLayout(const ScrollLayout& layout) {
    canvas_->setGeometry(0, 0, layout.clientWidth, layout.clientHeight);
    const int thickness = scrollBarThickness();
    const auto place = [](QScrollBar* bar, const ScrollBarState& state, const QRect& where) {
        const QSignalBlocker blocker(bar);
        if (!state.shown) {
            bar->hide();
            return;
        }
        bar->setGeometry(where);
        bar->setRange(0, std::max(state.range - state.page, 0));
        bar->setPageStep(std::max(state.page, 1));
        bar->setValue(state.position);
        bar->show();
    };
    place(horizontal_, layout.horizontal,
          QRect(0, layout.clientHeight, layout.clientWidth, thickness));
    place(vertical_, layout.vertical, QRect(layout.clientWidth, 0, thickness, layout.clientHeight));
}

} // namespace window
