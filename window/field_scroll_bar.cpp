#include "window/field_scroll_bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace window {

namespace {

enum class Direction : std::uint8_t { left, right, up, down };

// A 1-pixel outline in four fills.
void outlineRect(QPainter& painter, const QRect& box, const QColor& colour) {
    painter.fillRect(box.left(), box.top(), box.width(), 1, colour);
    painter.fillRect(box.left(), box.bottom(), box.width(), 1, colour);
    painter.fillRect(box.left(), box.top(), 1, box.height(), colour);
    painter.fillRect(box.right(), box.top(), 1, box.height(), colour);
}

// A solid triangle, one fill per row or column, centred in `box`.
void arrow(QPainter& painter, const QRect& box, Direction direction, const QColor& colour) {
    const int depth = std::max(std::min(box.width(), box.height()) / 4, 1);
    const QPoint centre = box.center();
    for (int step = 0; step < depth; ++step) {
        const int half = step;
        switch (direction) {
        case Direction::left:
            painter.fillRect(centre.x() - depth / 2 + step, centre.y() - half, 1, 2 * half + 1,
                             colour);
            break;
        case Direction::right:
            painter.fillRect(centre.x() + depth / 2 - step, centre.y() - half, 1, 2 * half + 1,
                             colour);
            break;
        case Direction::up:
            painter.fillRect(centre.x() - half, centre.y() - depth / 2 + step, 2 * half + 1, 1,
                             colour);
            break;
        case Direction::down:
            painter.fillRect(centre.x() - half, centre.y() + depth / 2 - step, 2 * half + 1, 1,
                             colour);
            break;
        }
    }
}

} // namespace

FieldScrollBar::FieldScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FieldScrollBar::paintEvent(QPaintEvent* /*event*/) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QStyle* barStyle = style();
    const auto part = [&](QStyle::SubControl control) {
        return barStyle->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
    };
    const auto pressed = [&](QStyle::SubControl control) {
        return (option.activeSubControls & control) != 0 &&
               (option.state & QStyle::State_Sunken) != 0;
    };
    const QPalette& colours = palette();
    const QColor face = colours.color(QPalette::Button);
    const QColor edge = colours.color(QPalette::Mid);
    const QColor down = colours.color(QPalette::Midlight);
    const QColor ink = isEnabled() ? colours.color(QPalette::ButtonText)
                                   : colours.color(QPalette::Disabled, QPalette::ButtonText);

    QPainter painter(this);
    painter.fillRect(rect(), colours.color(QPalette::Window).darker(108));

    const bool horizontal = orientation() == Qt::Horizontal;
    const auto button = [&](QStyle::SubControl control, Direction direction) {
        const QRect box = part(control);
        if (box.isEmpty()) {
            return;
        }
        painter.fillRect(box, pressed(control) ? down : face);
        outlineRect(painter, box, edge);
        arrow(painter, box, direction, ink);
    };
    button(QStyle::SC_ScrollBarSubLine, horizontal ? Direction::left : Direction::up);
    button(QStyle::SC_ScrollBarAddLine, horizontal ? Direction::right : Direction::down);

    const QRect slider = part(QStyle::SC_ScrollBarSlider);
    if (!slider.isEmpty() && maximum() > minimum()) {
        painter.fillRect(slider, pressed(QStyle::SC_ScrollBarSlider) ? down : face);
        outlineRect(painter, slider, edge);
    }
}

} // namespace window
