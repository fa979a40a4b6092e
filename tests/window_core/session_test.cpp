#include "rules/colour.h"
#include "tests/support/fakes.h"
#include "tests/support/test_field.h"
#include "window_core/field.h"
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

// A press or a release scores what it means where that is decided, and says what it was.
TEST_F(SessionTest, APressOrAReleaseScoresWhatItMeans) {
    const Element under = session.field().elements().topmostAt(105, 103);
    ASSERT_EQ(under.kind, Element::Kind::target);
    random.script.insert(random.script.end(), {1, 2, 3});
    EXPECT_EQ(session.press(PointerEvent{MouseButton::middle, 105, 103}),
              (PointerOutcome{PointerOutcome::Kind::hit, under.target}));
    EXPECT_EQ(session.score().hitcount, 1);
    EXPECT_EQ(session.field().elements().findTarget(under.target), nullptr);
    EXPECT_EQ(session.field().background(), rules::Colour::fromRgb(3, 2, 1));

    EXPECT_EQ(session.press(PointerEvent{MouseButton::left, 600, 300}), PointerOutcome{});
    EXPECT_EQ(session.release(PointerEvent{MouseButton::left, 600, 300}),
              PointerOutcome{PointerOutcome::Kind::miss});
    EXPECT_EQ(session.release(PointerEvent{MouseButton::left, 600, 300}), PointerOutcome{});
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
        session.press(
            PointerEvent{MouseButton::right, static_cast<std::int16_t>(105 + (40 * i)), 103});
    }
    EXPECT_EQ(session.field().elements().targetCount(), 0U);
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

// The view places its bars again only when they or the client they leave changed: most ticks
// move targets and leave the bars where they were.
TEST_F(SessionTest, ATickChangesTheLayoutOnlyWhereItMovesABar) {
    session.tick();
    const SessionChanges changes = session.takeChanges();
    EXPECT_FALSE(changes.dirty.empty()) << "the targets moved";
    EXPECT_FALSE(changes.layoutChanged) << "with no bar to show";

    session.resize(200, 420);
    EXPECT_TRUE(session.takeChanges().layoutChanged) << "the bottom bar shows";
    session.tick();
    EXPECT_TRUE(session.takeChanges().layoutChanged) << "its range grows with the targets";
}

} // namespace
} // namespace window
