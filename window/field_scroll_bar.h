#pragma once

#include <QScrollBar>

namespace window {

// One of the field's automatic scroll bars. It behaves as the style's own bar, but paints
// itself in the palette's colours with plain rectangle fills: the styles' shaded bars go
// through the raster engine's span blending, which starts a pool of threads that wake on
// every frame while a target leaves the field.
class FieldScrollBar final : public QScrollBar {
    Q_OBJECT
public:
    FieldScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace window
