#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace window {

// Gives a top-level window its outer size, frame included, centred on the primary screen:
// at the first show, and again once the window manager has framed it.
class FrameFitter final : public QObject {
public:
    FrameFitter(QWidget& window, QSize outerSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startFitting();
    // Returns true when the frame is known and the window already has its size and place.
    bool fit();

    QWidget& window_;
    QSize outerSize_;
    bool started_ = false;
    int polls_ = 0;
    int settledPolls_ = 0;
};

} // namespace window
