#include "window/frame_fitter.h"

#include "window/frame_fit.h"
#include "window/x11_frame.h"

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
// How long a shown window may stay unpainted before the fit starts without its frame.
constexpr int unpaintedStartMilliseconds = 100;

bool windowsPlaceThemselves() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Qt's own account of the frame: on Wayland the decorations that Qt draws itself.
class QtFramedWindow final : public FramedWindow {
public:
    explicit QtFramedWindow(QWidget& window)
        : window_(window) {}

    [[nodiscard]] std::optional<FrameReading> reading() const override {
        // The window's own margins, where the widget's frame geometry keeps the ones it read
        // first, which may be from before the frame was made.
        const QWindow* handle = window_.windowHandle();
        return FrameReading{handle != nullptr ? handle->frameMargins() : QMargins(),
                            window_.geometry()};
    }
    [[nodiscard]] bool answersRequests() const override { return false; }
    [[nodiscard]] bool sizedByWindowManager() const override {
        return (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    }
    void request(const QRect& client) override {
        if (windowsPlaceThemselves()) {
            window_.setGeometry(client);
        } else {
            window_.resize(client.size());
        }
    }

private:
    QWidget& window_;
};

std::optional<QRect> screenToCentreOn() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || !windowsPlaceThemselves()) {
        return std::nullopt;
    }
    return screen->geometry();
}

} // namespace

FrameFitter::FrameFitter(QWidget& window, QSize outer)
    : QObject(&window)
    , window_(window)
    , outer_(outer)
    , startSoon_(new QTimer(this))
    , fitSoon_(new QTimer(this))
    , answerDeadline_(new QTimer(this)) {
    startSoon_->setSingleShot(true);
    connect(startSoon_, &QTimer::timeout, this, &FrameFitter::start);
    fitSoon_->setSingleShot(true);
    fitSoon_->setInterval(0);
    connect(fitSoon_, &QTimer::timeout, this, [this] { step([this] { fit_->shown(); }); });
    answerDeadline_->setSingleShot(true);
    answerDeadline_->setInterval(answerTime);
    connect(answerDeadline_, &QTimer::timeout, this,
            [this] { step([this] { fit_->answerOverdue(); }); });
    window_.installEventFilter(this);
}

FrameFitter::~FrameFitter() = default;

FrameFit::Stage FrameFitter::stage() const {
    return fit_ == nullptr ? FrameFit::Stage::hidden : fit_->stage();
}

bool FrameFitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) {
        return false;
    }
    if (event->type() == QEvent::Show && framed_ == nullptr && !event->spontaneous()) {
        // The first frame goes out as any window's does, and the fit follows it: before it,
        // the frame would wait for the window system's answers. A window that opens
        // minimised paints nothing and is fitted at once; one that stays unpainted, as when a
        // window manager drops the request to map it, still starts to listen a little later.
        firstFrameOut_ = (window_.windowState() & Qt::WindowMinimized) != 0;
        startSoon_->start(firstFrameOut_ ? 0 : unpaintedStartMilliseconds);
    } else if (event->type() == QEvent::ShowToParent && framed_ == nullptr &&
               !windowsPlaceThemselves()) {
        // On Wayland Qt draws the frame itself and knows it once the show is complete, which
        // this event, unlike the show event, follows: the fit waits for no answer, so it is
        // made now and the first frame already has the outer size. Fitted after the first
        // frame, the window would take the first frame's size again from a compositor that
        // repeats it in its next configure, as mutter does when it activates the window.
        startSoon_->stop();
        firstFrameOut_ = true;
        start();
    } else if (event->type() == QEvent::Paint && !std::exchange(firstFrameOut_, true)) {
        // Queued, so that the frame is sent first.
        if (fit_ == nullptr) {
            startSoon_->start(0);
        } else {
            fitSoon_->start();
        }
    } else if (fit_ != nullptr && !fromX11_ &&
               (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        step([this] { fit_->frameChanged(); });
    }
    return false;
}

void FrameFitter::start() {
    if (framed_ != nullptr) {
        return;
    }
    framed_ = X11FramedWindow::open(window_, {[this] { step([this] { fit_->frameChanged(); }); },
                                              [this] { step([this] { fit_->answered(); }); }});
    fromX11_ = framed_ != nullptr;
    if (!fromX11_) {
        framed_ = std::make_unique<QtFramedWindow>(window_);
    }
    fit_ = std::make_unique<FrameFit>(*framed_, outer_, screenToCentreOn());
    if (firstFrameOut_) {
        step([this] { fit_->shown(); });
    }
}

template <class Step>
void FrameFitter::step(Step&& step) {
    const int requests = fit_->requestsMade();
    step();
    if (fit_->stage() != FrameFit::Stage::waitingForAnswer) {
        answerDeadline_->stop();
    } else if (fit_->requestsMade() != requests) {
        answerDeadline_->start();
    }
}

} // namespace window
