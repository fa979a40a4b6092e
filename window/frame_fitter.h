#pragma once

#include "window/frame_fit.h"

#include <QObject>
#include <QSize>

#include <memory>

class QTimer;
class QWidget;

namespace window {

// Fits a top-level window's outer size, frame included, after its first frame (on Wayland,
// where Qt draws the frame, before it): the X11 window manager's frame read from the X
// server, Qt's own account of the frame elsewhere, and centred where the platform lets a
// window place itself (not on Wayland, where the compositor places windows). Everything it
// does answers an event; nothing polls.
class FrameFitter final : public QObject {
    Q_OBJECT
public:
    FrameFitter(QWidget& window, QSize outer);
    FrameFitter(const FrameFitter&) = delete;
    FrameFitter& operator=(const FrameFitter&) = delete;
    FrameFitter(FrameFitter&&) = delete;
    FrameFitter& operator=(FrameFitter&&) = delete;
    ~FrameFitter() override;

    [[nodiscard]] FrameFit::Stage stage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    // Runs one step of the fit and keeps the deadline for the window manager's answer.
    template <class Step>
    void step(Step&& step);

    QWidget& window_;
    QSize outer_;
    // Made at the first show, when the platform window exists.
    std::unique_ptr<FramedWindow> framed_;
    std::unique_ptr<FrameFit> fit_;
    // Listens to the window system, and fits the window, once its first frame is on its way.
    QTimer* startSoon_;
    QTimer* fitSoon_;
    bool firstFrameOut_ = false;
    QTimer* answerDeadline_;
    bool fromX11_ = false;
};

} // namespace window
