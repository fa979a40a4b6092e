#include "failing_allocation.h"
#include "rules/colour.h"
#include "rules/field_operations.h"
#include "rules/function_ref.h"
#include "rules/game.h"
#include "tests/support/tair_fixture.h"
#include "tests/support/window_parts.h"
#include "window/frame_fitter.h"
#include "window/tair.h"
#include "window_core/stacking_list.h"

#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace window {
namespace {

using rules::ScoreLabel;

using testing::fieldOf;
using testing::newCommand;
using testing::pullCommand;

// Counts the game timer's ticks while it lives.
class TickCount {
public:
    explicit TickCount(const Tair& window)
        : connection_(QObject::connect(&testing::gameTimer(window), &QTimer::timeout,
                                       [this] { ++seen; })) {}
    TickCount(const TickCount&) = delete;
    TickCount& operator=(const TickCount&) = delete;
    TickCount(TickCount&&) = delete;
    TickCount& operator=(TickCount&&) = delete;
    ~TickCount() { QObject::disconnect(connection_); }

    int seen = 0;

private:
    QMetaObject::Connection connection_;
};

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
    const TickCount ticks(*window);
    EXPECT_TRUE(QTest::qWaitFor([&ticks] { return ticks.seen >= 3; }));
    fieldOf(*window).elements().forEachTargetOldestFirst(
        [](const TTarget& target) { EXPECT_GE(target.left, 3 * rules::Game::stepPerTick); });
}

// Every handler that fails leaves the timer as the targets want it: running while any fly,
// stopped once none do, and started again by the next pull.
class TickAfterFailureTest : public FailureTest,
                             public ::testing::WithParamInterface<struct TickAfterFailureCase> {
public:
    // Lefts for the targets of the next pull, all in their own rows.
    void scriptVolley(const std::array<std::int32_t, 5>& lefts) {
        for (std::size_t i = 0; i < lefts.size(); ++i) {
            random->script.insert(random->script.end(),
                                  {1, 2, 3, lefts.at(i), 40 + static_cast<std::int32_t>(20 * i)});
        }
    }
    // A volley that takes five ticks to leave the field.
    void pullFlyingVolley() {
        const std::int32_t width = fieldOf(*window).fieldWidth();
        scriptVolley({width - 20, width - 20, width - 20, width - 20, width - 20});
        window->pullClick();
    }
    void nothing() {}
    // Four targets leave at the next tick, one flies on.
    void pullOneToStay() {
        const std::int32_t width = fieldOf(*window).fieldWidth();
        scriptVolley({width - 20, width, width, width, width});
        window->pullClick();
        window->movetimerTimer();
    }

    void tickOutOfMemory() {
        whileAllocationsFail([this] { window->movetimerTimer(); });
    }
    void newOutOfMemory() {
        // Watched already, so that the trigger's own watch on it allocates nothing, and the
        // first allocation to fail is the command's.
        const QPointer<QAction> command(&newCommand(*window));
        whileAllocationsFail([&command] { command->trigger(); });
    }
    void pullWhoseDrawsFail() {
        random->throwWhenEmpty = true;
        random->script.assign(7, 1);
        pullCommand(*window).trigger();
        random->throwWhenEmpty = false;
    }
    void clickWhoseRecolourFails() {
        random->throwWhenEmpty = true;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, onTheNewestTarget());
        random->throwWhenEmpty = false;
    }
    // The button stays down, so that no release comes after the failing press to set the
    // timer right.
    void pressWhoseRecolourFails() {
        random->throwWhenEmpty = true;
        held_ = onTheNewestTarget();
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, *held_);
        random->throwWhenEmpty = false;
    }

protected:
    void releaseHeldButton() {
        if (const std::optional<QPoint> held = std::exchange(held_, std::nullopt)) {
            QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, *held);
        }
    }
    // The report is taken before the allocations fail again, as a box shown would be.
    void whileAllocationsFail(const std::function<void()>& event) {
        window->setFailureReporter([this](const QString& title, const QString& message) {
            failEveryAllocation = false;
            failures.push_back({title, message});
        });
        failEveryAllocation = true;
        event();
        failEveryAllocation = false;
    }
    [[nodiscard]] std::size_t flying() const { return fieldOf(*window).elements().targetCount(); }

private:
    [[nodiscard]] QPoint onTheNewestTarget() const {
        TTarget newest;
        fieldOf(*window).elements().forEachTargetOldestFirst(
            [&newest](const TTarget& target) { newest = target; });
        return window->view()->canvas()->mapTo(window.get(),
                                               QPoint(newest.left + 3, newest.top + 3));
    }

    // Where the button is held down, in the window.
    std::optional<QPoint> held_;
};

struct TickAfterFailureCase {
    const char* name;
    void (TickAfterFailureTest::*before)();
    void (TickAfterFailureTest::*failing)();
    std::size_t flyingAfter;
};

void PrintTo(const TickAfterFailureCase& row, std::ostream* out) {
    *out << row.name;
}

TEST_P(TickAfterFailureTest, TheTimerRunsWhileTargetsFlyStopsWhenNoneDoAndThePullStartsIt) {
    const TickAfterFailureCase& row = GetParam();
    (this->*row.before)();
    (this->*row.failing)();
    ASSERT_EQ(failures.size(), 1U);
    ASSERT_EQ(flying(), row.flyingAfter);
    const QTimer& timer = testing::gameTimer(*window);
    EXPECT_EQ(timer.isActive(), row.flyingAfter > 0);
    releaseHeldButton();

    // On the real timer, every target flies off the field and the timer stops after the last.
    heldTicks.reset();
    const TickCount ticks(*window);
    EXPECT_TRUE(QTest::qWaitFor([this] { return flying() == 0; }));
    if (row.flyingAfter > 0) {
        EXPECT_GE(ticks.seen, 3);
    }
    EXPECT_FALSE(timer.isActive());

    pullFlyingVolley();
    EXPECT_EQ(flying(), 5U);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(failures.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, TickAfterFailureTest,
    ::testing::Values(
        TickAfterFailureCase{"TickOutOfMemory", &TickAfterFailureTest::pullFlyingVolley,
                             &TickAfterFailureTest::tickOutOfMemory, 5},
        TickAfterFailureCase{"ClickWhoseRecolourFails", &TickAfterFailureTest::pullFlyingVolley,
                             &TickAfterFailureTest::clickWhoseRecolourFails, 4},
        TickAfterFailureCase{"PressOnTheLastTargetWhoseRecolourFails",
                             &TickAfterFailureTest::pullOneToStay,
                             &TickAfterFailureTest::pressWhoseRecolourFails, 0},
        TickAfterFailureCase{"PullWhoseDrawsFailOnAnEmptyField", &TickAfterFailureTest::nothing,
                             &TickAfterFailureTest::pullWhoseDrawsFail, 0},
        TickAfterFailureCase{"PullWhoseDrawsFailWhileAVolleyFlies",
                             &TickAfterFailureTest::pullFlyingVolley,
                             &TickAfterFailureTest::pullWhoseDrawsFail, 5},
        TickAfterFailureCase{"NewOutOfMemoryWhileAVolleyFlies",
                             &TickAfterFailureTest::pullFlyingVolley,
                             &TickAfterFailureTest::newOutOfMemory, 5}),
    [](const ::testing::TestParamInfo<TickAfterFailureCase>& row) {
        return std::string(row.param.name);
    });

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
