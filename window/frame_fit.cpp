#include "window/frame_fit.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace window {

namespace {

QPoint frameCorner(const FrameReading& reading) {
    return reading.client.topLeft() - QPoint(reading.frame.left(), reading.frame.top());
}

std::optional<QPoint> centredOn(const std::optional<QRect>& screen, QSize outer) {
    if (!screen) {
        return std::nullopt;
    }
    return QPoint(screen->x() + std::max(0, (screen->width() - outer.width()) / 2),
                  screen->y() + std::max(0, (screen->height() - outer.height()) / 2));
}

} // namespace

bool isPlausibleFrame(const QMargins& frame, QSize screen) {
    // Summed in 64 bits, where two sides cannot wrap around.
    const auto across = std::int64_t{frame.left()} + frame.right();
    const auto down = std::int64_t{frame.top()} + frame.bottom();
    return frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0 &&
           across < screen.width() && down < screen.height();
}

FrameFit::FrameFit(FramedWindow& window, QSize outer, std::optional<QRect> screen)
    : window_(window)
    , outer_(outer)
    , place_(centredOn(screen, outer)) {}

void FrameFit::shown() {
    if (stage_ != Stage::hidden) {
        return;
    }
    stage_ = Stage::waitingForFrame;
    if (const std::optional<FrameReading> reading = window_.reading()) {
        requests_ = 0;
        fit(*reading);
    }
}

void FrameFit::frameChanged() {
    // A window manager that starts after the game frames a window fitted without a frame.
    const bool firstFrame = stage_ == Stage::done && !framed_;
    if (stage_ != Stage::waitingForFrame && !firstFrame) {
        return;
    }
    const std::optional<FrameReading> reading = window_.reading();
    if (!reading || (firstFrame && reading->frame.isNull())) {
        return;
    }
    requests_ = 0;
    fit(*reading);
}

void FrameFit::answered() {
    if (stage_ != Stage::waitingForAnswer) {
        return;
    }
    const std::optional<FrameReading> reading = window_.reading();
    if (!reading) {
        stage_ = Stage::waitingForFrame;
        return;
    }
    if (movedByOthers(*reading, std::exchange(seen_, reading->client))) {
        // The place is the player's now. The answer to the request may be yet to come:
        // whatever else it does, it is moved back here.
        place_ = frameCorner(*reading);
        return;
    }
    // Anything but the size asked for may be an answer to an older request: the window
    // manager's own answer comes, or time runs out.
    if (reading->client.size() != requested_.size()) {
        return;
    }
    const QPoint off = correction(*reading);
    const QSize size = outer_.shrunkBy(reading->frame);
    if ((off.isNull() && size == requested_.size()) || requests_ >= requestLimit) {
        stage_ = Stage::done;
    } else {
        // The size was applied, but the frame changed or the place is off: ask again,
        // taking the error back.
        ask(QRect(requested_.topLeft() + off, size));
    }
}

void FrameFit::answerOverdue() {
    if (stage_ == Stage::waitingForAnswer) {
        stage_ = Stage::done;
    }
}

void FrameFit::fit(const FrameReading& reading) {
    framed_ = !reading.frame.isNull();
    seen_ = reading.client;
    if (window_.sizedByWindowManager()) {
        stage_ = Stage::done;
        return;
    }
    const QRect wanted(reading.client.topLeft() + correction(reading),
                       outer_.shrunkBy(reading.frame));
    if (wanted == reading.client) {
        stage_ = Stage::done;
        return;
    }
    stage_ = window_.answersRequests() ? Stage::waitingForAnswer : Stage::done;
    ask(wanted);
}

void FrameFit::ask(const QRect& client) {
    requested_ = client;
    ++requests_;
    ++requestsMade_;
    window_.request(requested_);
}

// How far the frame stands from its place; nothing where the platform places windows.
QPoint FrameFit::correction(const FrameReading& reading) const {
    return place_ ? *place_ - frameCorner(reading) : QPoint();
}

// An answer to the request changes the size, puts the client or its frame's corner where the
// client was asked to be, or leaves the window where it was; a move elsewhere that keeps the
// size answers nothing.
bool FrameFit::movedByOthers(const FrameReading& reading, const QRect& before) const {
    const QPoint now = reading.client.topLeft();
    return reading.client.size() == before.size() && now != before.topLeft() &&
           now != requested_.topLeft() && frameCorner(reading) != requested_.topLeft();
}

} // namespace window
