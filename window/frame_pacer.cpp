#include "window/frame_pacer.h"

#include "window/field_view.h"
#include "window_core/dirty_area.h"

namespace window {

QRegion regionOf(const DirtyArea& dirty, const QRect& wholeField) {
    if (dirty.wholeField()) {
        return wholeField;
    }
    QRegion region;
    for (const PixelRect& rect : dirty.rectangles()) {
        region += QRect(rect.left, rect.top, rect.width, rect.height);
    }
    return region;
}

FramePacer::FramePacer(FieldCanvas& canvas)
    : QObject(&canvas)
    , canvas_(canvas)
    , timer_(this) {
    // Runs while a frame is held back for the next refresh, and the screen shows the last one.
    timer_.setObjectName(QStringLiteral("nextFrame"));
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &FramePacer::flush);
}

void FramePacer::request(const DirtyArea& dirty) {
    if (dirty.empty()) {
        return;
    }
    pending_ += regionOf(dirty, canvas_.rect());
    if (timer_.isActive()) {
        return;
    }
    const qint64 interval = 2 * canvas_.lastPaintMilliseconds();
    const qint64 sinceLastFrame = lastFrame_.isValid() ? lastFrame_.elapsed() : interval;
    if (sinceLastFrame >= interval) {
        flush();
    } else {
        timer_.start(static_cast<int>(interval - sinceLastFrame));
    }
}

void FramePacer::flush() {
    lastFrame_.start();
    // Painted within the event that made the change: a posted update would cost the event
    // loop one more round, and the process two more system calls, for every frame.
    canvas_.repaint(pending_);
    pending_ = QRegion();
}

} // namespace window
