#pragma once

#include "rules/interface.h"
#include "window_core/auto_scroll.h"
#include "window_core/field.h"
#include "window_core/pointer_router.h"

#include <QWidget>

#include <exception>

class QScrollBar;

namespace window {

// What the view reports; the main window turns each report into one guarded handler.
class FieldViewListener : public rules::Interface {
public:
    virtual void pointerPressed(const PointerEvent& event) = 0;
    virtual void pointerReleased(const PointerEvent& event) = 0;
    virtual void fieldResized(int width, int height) = 0;
    virtual void scrolled(ScrollAxis axis, int position) = 0;
    // The style now draws scroll bars this thick.
    virtual void scrollBarThicknessChanged(int thickness) = 0;
    // Painting threw, which Qt's painting must not see: called inside the paint event.
    virtual void paintFailed(std::exception_ptr failure) noexcept = 0;
};

// The surface the field is painted on: exactly the client area.
class FieldCanvas final : public QWidget {
    Q_OBJECT
public:
    FieldCanvas(const Field& field, FieldViewListener& listener, QWidget* parent);

    [[nodiscard]] const Field& field() const { return field_; }
    // How long the latest frame took to paint.
    [[nodiscard]] qint64 lastPaintMilliseconds() const { return lastPaintMilliseconds_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const Field& field_;
    FieldViewListener& listener_;
    qint64 lastPaintMilliseconds_ = 0;
};

// The main window's central widget: the canvas and the two automatic scroll bars.
class FieldView final : public QWidget {
    Q_OBJECT
public:
    FieldView(const Field& field, FieldViewListener& listener, QWidget* parent);

    // How thick the style draws a scroll bar; the field is told, and the bars follow it.
    [[nodiscard]] int styleScrollBarThickness() const;
    // Places the canvas and the bars as the field's layout says.
    void showLayout();

    [[nodiscard]] FieldCanvas* canvas() const { return canvas_; }
    // Null until the bar is first needed.
    [[nodiscard]] QScrollBar* bar(ScrollAxis axis) const {
        return axis == ScrollAxis::horizontal ? horizontal_ : vertical_;
    }
    [[nodiscard]] bool barShown(ScrollAxis axis) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const Field& field_;
    FieldViewListener& listener_;
    FieldCanvas* canvas_;
    QScrollBar* makeBar(ScrollAxis axis);

    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
};

} // namespace window
