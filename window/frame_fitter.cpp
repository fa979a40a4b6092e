#include "window/frame_fitter.h"

#include "rules/function_ref.h"
#include "window/frame_fit.h"
#include "window/x11_frame_watch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace window {

namespace {

// A window manager on a busy machine can take its time to answer.
constexpr std::chrono::seconds answerTime{10};
constexpr std::chrono::milliseconds unpaintedListenTime{100};

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool windowsPlaceThemselves() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QMargins frameOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

// The window as Qt knows it: the frame's margins from the window itself, which on X11 Qt
// reads from the window manager's _NET_FRAME_EXTENTS or its frame window.
class QtFramedWindow final : public FramedWindow {
public:
    QtFramedWindow(QWidget& window, const X11FrameWatch* x11)
        : window_(window)
        , x11_(x11) {}

    [[nodiscard]] std::optional<FrameReading> reading() const override {
        const QMargins frame = frameOf(window_);
        const QScreen* screen = window_.screen();
        if (screen == nullptr || !isPlausibleFrame(frame, screen->geometry().size()) ||
            (x11_ != nullptr && x11_->frameAwaited(frame))) {
            return std::nullopt;
        }
        return FrameReading{frame, window_.geometry()};
    }
    // On X11 a request is answered, by the window manager or by the X server itself.
    [[nodiscard]] bool answersRequests() const override { return onX11(); }
    [[nodiscard]] bool sizedByWindowManager() const override {
        return (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    }
    // One request of the client's place and size, which the fit reads the answer to: moved by
    // its frame's corner, Qt asks the window manager for the place and the size apart, and
    // under KWin the frame then lands where Qt's account of the frame, older than the fit's,
    // puts it.
    void request(const QRect& client) override {
        if (windowsPlaceThemselves()) {
            window_.setGeometry(client);
        } else {
            window_.resize(client.size());
        }
    }

private:
    QWidget& window_;
    const X11FrameWatch* x11_;
};

std::optional<QRect> screenToCentreOn() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || !windowsPlaceThemselves()) {
        return std::nullopt;
    }
    return screen->geometry();
}

} // namespace

FrameFitter::FrameFitter(QWidget& window, QSize outer, Guard guard)
    : QObject(&window)
    , window_(window)
    , outer_(outer)
    , guard_(std::move(guard)) {
    // Named, as the window's timers are, for the tests that wait for it.
    listenSoon_.setObjectName(QStringLiteral("listenSoon"));
    listenSoon_.setParent(this);
    listenSoon_.setSingleShot(true);
    listenSoon_.setInterval(unpaintedListenTime);
    connect(&listenSoon_, &QTimer::timeout, this, &FrameFitter::listen);
    // Queued, so that the first frame is sent first.
    fitSoon_.setSingleShot(true);
    fitSoon_.setInterval(0);
    connect(&fitSoon_, &QTimer::timeout, this, &FrameFitter::fit);
    answerDeadline_.setSingleShot(true);
    answerDeadline_.setInterval(answerTime);
    connect(&answerDeadline_, &QTimer::timeout, this,
            [this] { step([](FrameFit& fit) { fit.answerOverdue(); }); });
    window_.installEventFilter(this);
}

FrameFitter::~FrameFitter() = default;

bool FrameFitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Show:
        // The fit follows the first frame, which would otherwise wait for the window system's
        // answers. A window that opens minimised paints nothing and is fitted at once.
        if (!event->spontaneous() && fit_ == nullptr) {
            if ((window_.windowState() & Qt::WindowMinimized) != 0) {
                fitSoon_.start();
            } else {
                listenSoon_.start();
            }
        }
        break;
    case QEvent::ShowToParent:
        // On Wayland Qt knows its own frame once the show is complete, which this event,
        // unlike the show event, follows: the fit waits for no answer, so it is made now and
        // the first frame already has the outer size. Fitted after the first frame, the window
        // would take that frame's size again from a compositor that repeats it in its next
        // configure, as mutter does when it activates the window.
        if (!windowsPlaceThemselves()) {
            fit();
        }
        break;
    case QEvent::Paint:
        if (fit_ == nullptr) {
            fitSoon_.start();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        geometryChanged();
        break;
    default:
        break;
    }
    return false;
}

void FrameFitter::listen() {
    if (std::exchange(listening_, true)) {
        return;
    }
    listenSoon_.stop();
    x11_ = X11FrameWatch::open(window_, [this] {
        if (takeFrameChange()) {
            step([](FrameFit& fit) { fit.frameChanged(); });
        }
    });
}

void FrameFitter::fit() {
    listen();
    if (fit_ != nullptr) {
        return;
    }
    guard_([this] {
        framed_ = std::make_unique<QtFramedWindow>(window_, x11_.get());
        fit_ = std::make_unique<FrameFit>(*framed_, outer_, screenToCentreOn());
    });
    frameSeen_ = frameOf(window_);
    step([](FrameFit& fit) { fit.shown(); });
}

// Qt tells of a move or a resize once it has read the frame again: a new frame first, since the
// answer to a request is read against it.
void FrameFitter::geometryChanged() {
    const bool frameChanged = takeFrameChange();
    step([frameChanged](FrameFit& fit) {
        if (frameChanged) {
            fit.frameChanged();
        }
        fit.answered();
    });
}

bool FrameFitter::takeFrameChange() {
    const QMargins frame = frameOf(window_);
    return std::exchange(frameSeen_, frame) != frame;
}

void FrameFitter::step(rules::FunctionRef<void(FrameFit&)> step) {
    if (fit_ == nullptr) {
        return;
    }
    guard_([this, step] {
        const int requests = fit_->requestsMade();
        step(*fit_);
        if (fit_->stage() != FrameFit::Stage::waitingForAnswer) {
            answerDeadline_.stop();
        } else if (fit_->requestsMade() != requests) {
            answerDeadline_.start();
        }
    });
}

} // namespace window
