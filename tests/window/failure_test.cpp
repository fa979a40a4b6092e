#include "failing_allocation.h"
#include "rules/colour.h"
#include "rules/field_operations.h"
#include "rules/function_ref.h"
#include "tests/support/tair_fixture.h"
#include "tests/support/window_parts.h"
#include "window/frame_fitter.h"
#include "window/tair.h"
#include "window_core/form_description.h"
#include "window_core/stacking_list.h"

#include <QAction>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace window {
namespace {

using rules::ScoreLabel;

using testing::fieldOf;
using testing::pullCommand;

class FailureTest : public testing::TairFixture {
protected:
    // The count of targets that the window shows is the count in flight.
    void expectCountsMatchTheField() const {
        const StackingList& elements = fieldOf(*window).elements();
        EXPECT_EQ(elements.label(ScoreLabel::targets).text,
                  "targets = " + std::to_string(elements.targetCount()));
    }
};

TEST_F(FailureTest, ATickThatRunsOutOfMemoryIsReportedAndTheNextOneCatchesUp) {
    // The text of the first drop, to 100,004, must outgrow the string's own buffer, so that
    // the drop allocates in the rules themselves.
    if (std::string("targets = 100004").size() <= std::string().capacity()) {
        GTEST_SKIP() << "this standard library keeps a six-digit count text inline, so no "
                        "tick allocates in the rules";
    }
    constexpr int volleys = 20'001;
    for (int volley = 0; volley < volleys; ++volley) {
        window->pullClick();
    }
    const std::int32_t width = fieldOf(*window).fieldWidth();
    for (std::int32_t left = 0; left + 5 <= width; left += 5) {
        window->movetimerTimer();
    }
    ASSERT_EQ(fieldOf(*window).elements().targetCount(), 100'005U);

    failNextAllocation = true;
    window->movetimerTimer();
    failNextAllocation = false;
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].title, QStringLiteral("Project1"));
    EXPECT_EQ(failures[0].message, QStringLiteral("Out of memory."));
    // The first drop failed: the newest target, which the tick moves first, crossed the edge
    // and stays, and no older one moved, so every target is still in flight.
    EXPECT_EQ(fieldOf(*window).elements().targetCount(), 100'005U);
    expectCountsMatchTheField();

    window->movetimerTimer();
    EXPECT_EQ(fieldOf(*window).elements().targetCount(), 0U);
    expectCountsMatchTheField();
    EXPECT_EQ(failures.size(), 1U);
}

// Memory runs out while the frame is asked for and again while the window shows what the
// failed event did: the report still reaches the player.
TEST_F(FailureTest, AReportOutlivesTheFailureOfShowingWhatFailed) {
    window->pullClick();
    window->setFailureReporter([this](const QString& title, const QString& message) {
        failEveryAllocation = false;
        failures.push_back({title, message});
    });
    failEveryAllocation = true;
    window->movetimerTimer();
    failEveryAllocation = false;
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].message, QStringLiteral("Out of memory."));
    expectCountsMatchTheField();
}

// Fails the first allocation inside each of the canvas's paint events that it is armed for,
// as a starved machine would, and counts the paint events.
class PaintStarver final : public QObject {
public:
    int paints = 0;
    int starved = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (starved-- > 0) {
                failNextAllocation = true;
            }
        }
        return false;
    }
};

// A frame that Qt asks for itself, outside any handler, runs out of memory while painting:
// the failure is reported once the paint is over, and another frame is painted after it.
TEST_F(FailureTest, APaintThatRunsOutOfMemoryIsReportedAndTheNextFrameComes) {
    window->pullClick();
    QWidget* canvas = window->view()->canvas();
    PaintStarver starver;
    starver.starved = 1;
    canvas->installEventFilter(&starver);
    canvas->update();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !failures.empty(); }));
    failNextAllocation = false;
    EXPECT_EQ(failures[0].message, QStringLiteral("Out of memory."));
    EXPECT_TRUE(QTest::qWaitFor([&starver] { return starver.paints >= 2; }));
    EXPECT_EQ(failures.size(), 1U);
    canvas->removeEventFilter(&starver);
}

TEST_F(FailureTest, AMenuCommandWhoseDrawsFailLandsNothing) {
    random->throwWhenEmpty = true;
    random->script.assign(12, 1);
    pullCommand(*window).trigger();
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].title, QStringLiteral("Project1"));
    EXPECT_EQ(failures[0].message, QStringLiteral("no more numbers"));
    EXPECT_EQ(fieldOf(*window).elements().targetCount(), 0U);
    expectCountsMatchTheField();

    random->throwWhenEmpty = false;
    pullCommand(*window).trigger();
    EXPECT_EQ(fieldOf(*window).elements().targetCount(), 5U);
    expectCountsMatchTheField();
}

TEST_F(FailureTest, AHitWhoseRecolourFailsStillScoresAndTheGameGoesOn) {
    heldTicks.reset();
    window->pullClick();
    random->throwWhenEmpty = true;
    QWidget* canvas = window->view()->canvas();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      canvas->mapTo(window.get(), QPoint(5, 5)));
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].message, QStringLiteral("no more numbers"));
    EXPECT_EQ(fieldOf(*window).elements().label(ScoreLabel::hits).text, "hits = 1");
    EXPECT_EQ(fieldOf(*window).background(), rules::clBtnFace);
    expectCountsMatchTheField();
    // The timer keeps ticking through the failure.
    EXPECT_TRUE(testing::gameTimer(*window).isActive());
    QTest::qWait(3 * form::tickInterval.count());
    fieldOf(*window).elements().forEachTargetOldestFirst(
        [](const TTarget& target) { EXPECT_GT(target.left, 0); });
}

// The fit's first step runs out of memory: the failure stays inside the guard that the
// window gives the fit, and the next frame fits the window all the same.
TEST(FrameFitFailureTest, AFitThatRunsOutOfMemoryFailsInsideItsGuardAndTheNextFrameFits) {
    QWidget window;
    window.resize(100, 100);
    int failed = 0;
    int steps = 0;
    new FrameFitter(window, QSize(300, 200), [&](rules::FunctionRef<void()> step) {
        failNextAllocation = steps++ == 0;
        try {
            step();
        } catch (const std::bad_alloc&) {
            ++failed;
        }
        failNextAllocation = false;
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps > 0; }));
    EXPECT_EQ(failed, 1);
    EXPECT_NE(window.frameGeometry().size(), QSize(300, 200));
    window.update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().size() == QSize(300, 200); }));
    EXPECT_EQ(failed, 1);
}

} // namespace
} // namespace window
