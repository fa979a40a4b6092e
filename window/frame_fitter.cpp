#include "window/frame_fitter.h"

#include "window/x11_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace window {

namespace {

// Polls for the window manager's frame until it is fitted, for ten seconds at most: a
// busy machine can keep the frame waiting for a good while.
constexpr int pollLimit = 400;
constexpr int pollMilliseconds = 25;
constexpr int settledPollsNeeded = 4;

} // namespace

FrameFitter::FrameFitter(QWidget& window, QSize outerSize)
    : QObject(&window)
    , window_(window)
    , outerSize_(outerSize) {
    window.resize(outerSize);
    window.installEventFilter(this);
}

bool FrameFitter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && !started_ && !event->spontaneous()) {
        started_ = true;
        window_.removeEventFilter(this);
        startFitting();
    }
    return QObject::eventFilter(watched, event);
}

void FrameFitter::startFitting() {
    fit();
    // The window manager adds its frame some time after the first show.
    auto* poll = new QTimer(this);
    poll->setInterval(pollMilliseconds);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        settledPolls_ = fit() ? settledPolls_ + 1 : 0;
        // Some window managers apply a request late or not at all, so the fit must hold
        // for a few polls in a row; after that the player's own moves are left alone.
        if (settledPolls_ >= settledPollsNeeded || ++polls_ >= pollLimit) {
            poll->deleteLater();
        }
    });
    poll->start();
}

bool FrameFitter::fit() {
    QMargins margins;
    QRect client;
    // Where the X server can tell, its word on the frame is taken over Qt's, which can
    // stay at "no frame" when the frame arrives while Qt is looking.
    if (const std::optional<X11Frame> x11 = readX11Frame(window_)) {
        margins = x11->extents;
        client = x11->client;
    } else {
        const QRect frame = window_.frameGeometry();
        client = window_.geometry();
        margins = QMargins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    }
    const QPoint frameCorner = client.topLeft() - QPoint(margins.left(), margins.top());
    const QRect requested = window_.geometry();
    QRect wanted(requested.topLeft(), outerSize_.shrunkBy(margins));
    // Window managers differ in how they apply a requested position to the frame, so the
    // frame's actual corner is compared with the centred one and the error taken back.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        const QRect area = screen->geometry();
        const QPoint centred(area.x() + std::max(0, (area.width() - outerSize_.width()) / 2),
                             area.y() + std::max(0, (area.height() - outerSize_.height()) / 2));
        wanted.translate(centred - frameCorner);
    }
    if (wanted != requested) {
        window_.setGeometry(wanted);
        return false;
    }
    return !margins.isNull();
}

} // namespace window
