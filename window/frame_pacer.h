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

// Turns what changed into repaints of the canvas, never more than half the time spent
// painting, so that a flood of input on a crowded field is not starved. A change is
// otherwise painted at once: a press waits for no display refresh of ours, as the window
// system paces what reaches the screen. The canvas owns it.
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
