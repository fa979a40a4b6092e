#include "tests/support/fakes.h"
#include "tests/support/test_field.h"
#include "window_core/pointer_router.h"
#include "window_core/session.h"
#include "window_core/stacking_list.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace window {
namespace {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.start(testing::designStart());
        for (int i = 0; i < 5; ++i) {
            random.script.insert(random.script.end(), {0, 0, 0, 100 + (40 * i), 99});
        }
        session.pull();
        session.takeChanges();
    }

    rules::testing::ScriptedRandom random;
    Session session{testing::fixedWidthText(), random};
};

// The window's handlers stand between a press and the rules: a press or a release only says
// what it means, and scores nothing until it is scored.
TEST_F(SessionTest, APressSaysWhatItMeansAndScoresNothingByItself) {
    const PointerOutcome onFirst = session.press(PointerEvent{MouseButton::middle, 105, 103});
    ASSERT_EQ(onFirst.kind, PointerOutcome::Kind::hit);
    const TTarget* first = session.field().elements().findTarget(onFirst.target);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->left, 100) << "the press named another target than the one under it";
    EXPECT_EQ(session.press(PointerEvent{MouseButton::left, 600, 300}), PointerOutcome{});
    EXPECT_EQ(session.release(PointerEvent{MouseButton::left, 600, 300}),
              PointerOutcome{PointerOutcome::Kind::miss});
    EXPECT_EQ(session.release(PointerEvent{MouseButton::left, 600, 300}), PointerOutcome{});
    EXPECT_EQ(session.score().hitcount, 0);
    EXPECT_EQ(session.score().misscount, 0);
    EXPECT_EQ(session.field().elements().targetCount(), 5U);

    random.script.insert(random.script.end(), {1, 2, 3});
    session.hit(onFirst.target);
    session.miss();
    EXPECT_EQ(session.score().hitcount, 1);
    EXPECT_EQ(session.score().misscount, 1);
    EXPECT_EQ(session.field().elements().targetCount(), 4U);
}

// A hit ends laid out like every other event: the bar that targets past the right edge
// needed goes with them.
TEST_F(SessionTest, AHitLaysTheBarsOutAtOnce) {
    session.resize(200, 420);
    ASSERT_TRUE(session.field().scrollLayout().horizontal.shown);
    session.takeChanges();

    random.script.insert(random.script.end(), {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3});
    for (std::int16_t i = 0; i < 5; ++i) {
        testing::shoot(session,
                       session.press(PointerEvent{MouseButton::right,
                                                  static_cast<std::int16_t>(105 + 40 * i), 103}));
    }
    EXPECT_FALSE(session.field().scrollLayout().horizontal.shown);
    EXPECT_TRUE(session.takeChanges().layoutChanged);
}

// After every event the bars are laid out once, and what changed waits for the next frame.
TEST_F(SessionTest, EveryEventEndsLaidOutWithItsChangesKept) {
    for (int ticks = 0; ticks < 113; ++ticks) {
        session.tick();
    }
    EXPECT_TRUE(session.field().scrollLayout().horizontal.shown);
    SessionChanges changes = session.takeChanges();
    EXPECT_TRUE(changes.layoutChanged);
    EXPECT_FALSE(changes.dirty.empty());

    changes = session.takeChanges();
    EXPECT_FALSE(changes.layoutChanged);
    EXPECT_TRUE(changes.dirty.empty());
}

} // namespace
} // namespace window
