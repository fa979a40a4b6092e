#pragma once

#include "window_core/dirty_area.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRegion>
#include <QTimer>

namespace window {

class FieldCanvas;

// The dirty area as a region of a field whose whole is `wholeField`.
QRegion regionOf(const DirtyArea& dirty, const QRect& wholeField);

// Turns what changed into repaints of the canvas: at most one frame per display refresh,
// and never more than half the time spent painting, so that a flood of input on a crowded
// field is not starved. A lone change is still painted at once. The canvas owns it.
class FramePacer final : public QObject {
public:
    explicit FramePacer(FieldCanvas& canvas);

    void request(const DirtyArea& dirty);

private:
    void flush();

    FieldCanvas& canvas_;
    QTimer timer_;
    QElapsedTimer lastFrame_;
    QRegion pending_;
};

} // namespace window
