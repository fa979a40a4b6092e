#include "rules/function_ref.h"
#include "window/frame_fitter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace window {
namespace {

const QSize outer(300, 200);

// A window that is never really shown, so that only the events the test sends reach the
// fitter, and its steps, counted. Without a window system that answers, the fit is made at
// its first step.
class FrameFitterTest : public ::testing::Test {
protected:
    FrameFitterTest() {
        window.resize(100, 100);
        fitter = new FrameFitter(window, outer, [this](rules::FunctionRef<void()> step) {
            ++steps;
            step();
        });
    }

    [[nodiscard]] bool fitted() const { return window.frameGeometry() == centred(); }
    [[nodiscard]] static QRect centred() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return {screen.x() + ((screen.width() - outer.width()) / 2),
                screen.y() + ((screen.height() - outer.height()) / 2), outer.width(),
                outer.height()};
    }
    void show() {
        QShowEvent shown;
        QCoreApplication::sendEvent(&window, &shown);
    }
    void paint() {
        QPaintEvent painted(window.rect());
        QCoreApplication::sendEvent(&window, &painted);
    }
    [[nodiscard]] QTimer& listenTimer() const {
        auto* timer = fitter->findChild<QTimer*>(QStringLiteral("listenSoon"));
        if (timer == nullptr) {
            throw std::logic_error("the fitter has no listen timer");
        }
        return *timer;
    }

    QWidget window;
    FrameFitter* fitter = nullptr;
    int steps = 0;
};

// The fit waits for the first frame to be sent: it is queued behind the paint, not made in it.
TEST_F(FrameFitterTest, TheFirstPaintFitsOnceItsFrameIsOutAndLaterPaintsFitNothing) {
    show();
    paint();
    EXPECT_EQ(steps, 0) << "fitted inside the first paint";
    ASSERT_TRUE(QTest::qWaitFor([this] { return fitted(); }));
    EXPECT_EQ(steps, 2);

    // The player's place and size after the fit are kept through later shows and paints.
    window.setGeometry(10, 10, 150, 150);
    show();
    paint();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.geometry(), QRect(10, 10, 150, 150));
}

// Shown but left unpainted, as under a window manager slow to map it: the fitter listens to
// the window system, but fits nothing until the frame comes, however late.
TEST_F(FrameFitterTest, AWindowFirstPaintedLateIsFittedAfterThatPaint) {
    show();
    ASSERT_TRUE(listenTimer().isActive());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !listenTimer().isActive(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(steps, 0) << "fitted before the first frame";
    EXPECT_FALSE(fitted());
    paint();
    EXPECT_TRUE(QTest::qWaitFor([this] { return fitted(); }));
}

// A window that opens minimised paints nothing until it is restored: it is fitted at once.
TEST_F(FrameFitterTest, AWindowShownMinimisedIsFittedWithoutAPaint) {
    window.setWindowState(Qt::WindowMinimized);
    show();
    EXPECT_TRUE(QTest::qWaitFor([this] { return fitted(); }));
}

} // namespace
} // namespace window
