#pragma once

#include "rules/function_ref.h"
#include "window/frame_fit.h"
#include "window/x11_frame_watch.h"

#include <QMargins>
#include <QObject>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

namespace window {

// Fits a top-level window's outer size, frame included, by Qt's account of the frame: after
// the first frame on X11, where the window manager frames the window once it is mapped, and
// before it on Wayland, where Qt draws the frame itself. The frame is centred where the
// platform lets a window place itself, which Wayland does not. Everything it does answers an
// event; nothing polls.
class FrameFitter final : public QObject {
    Q_OBJECT
public:
    // Every step of the fit runs inside `guard`, which keeps its failures out of the event
    // loop, as the window's handlers are kept.
    using Guard = std::function<void(rules::FunctionRef<void()>)>;

    FrameFitter(QWidget& window, QSize outer, Guard guard);
    FrameFitter(const FrameFitter&) = delete;
    FrameFitter& operator=(const FrameFitter&) = delete;
    FrameFitter(FrameFitter&&) = delete;
    FrameFitter& operator=(FrameFitter&&) = delete;
    ~FrameFitter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listen();
    void fit();
    // Runs one step of the fit, guarded, and keeps the deadline for the window manager's answer.
    void step(rules::FunctionRef<void(FrameFit&)> step);
    void geometryChanged();
    // Whether Qt's account of the frame changed since it was last seen.
    bool takeFrameChange();

    QWidget& window_;
    QSize outer_;
    Guard guard_;
    std::unique_ptr<FramedWindow> framed_;
    std::unique_ptr<FrameFit> fit_;
    std::unique_ptr<X11FrameWatch> x11_;
    QMargins frameSeen_;
    bool listening_ = false;
    // A window shown but left unpainted, as when a window manager drops the request to map
    // it, is listened to all the same a little later.
    QTimer listenSoon_;
    QTimer fitSoon_;
    QTimer answerDeadline_;
};

} // namespace window
