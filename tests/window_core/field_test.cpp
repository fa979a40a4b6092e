#include "tests/support/fakes.h"
#include "tests/support/test_field.h"
#include "window_core/dirty_area.h"
#include "window_core/field.h"
#include "window_core/pointer_router.h"
#include "window_core/session.h"
#include "window_core/stacking_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace window {
namespace {

using ::testing::ElementsAre;

// The game's session on the real field.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override { session.start(testing::designStart()); }

    void launchAt(std::int32_t left, std::int32_t top) {
        for (int i = 0; i < 5; ++i) {
            random.script.insert(random.script.end(), {0, 0, 0, left, top - 1});
        }
        session.pull();
    }
    void tick() { session.tick(); }
    // A left click on the empty field, at a place no test puts anything.
    void miss() {
        const PointerEvent onEmptyField{MouseButton::left, 600, 400};
        session.press(onEmptyField);
        session.release(onEmptyField);
    }
    [[nodiscard]] const Field& field() const { return session.field(); }
    DirtyArea dirty() { return session.takeChanges().dirty; }

    rules::testing::ScriptedRandom random;
    Session session{testing::fixedWidthText(), random};
};

TEST_F(FieldTest, BottomBarShowsForTheLastFourPositionsAndNarrowsNothing) {
    launchAt(300, 30);
    std::vector<std::int32_t> leftsWithBar;
    while (field().elements().targetCount() > 0) {
        tick();
        if (field().scrollLayout().horizontal.shown) {
            EXPECT_EQ(field().fieldHeight(), 404);
            field().elements().forEachTargetOldestFirst(
                [&](const TTarget& target) { leftsWithBar.push_back(target.left); });
        } else {
            EXPECT_EQ(field().fieldHeight(), 420);
        }
        EXPECT_EQ(field().fieldWidth(), 680);
    }
    EXPECT_THAT(leftsWithBar, ElementsAre(665, 665, 665, 665, 665, 670, 670, 670, 670, 670, 675,
                                          675, 675, 675, 675, 680, 680, 680, 680, 680));
    EXPECT_FALSE(field().scrollLayout().horizontal.shown);
    EXPECT_EQ(session.score().targetcount, 0);
}

TEST_F(FieldTest, ATargetLowOnTheFieldBringsTheRightBarWithTheBottomOne) {
    launchAt(670, 405);
    EXPECT_TRUE(field().scrollLayout().horizontal.shown);
    EXPECT_TRUE(field().scrollLayout().vertical.shown);
    EXPECT_EQ(field().fieldWidth(), 664);
    // The narrower field drops them one tick sooner than the full width would.
    tick();
    EXPECT_EQ(field().elements().targetCount(), 0U);
    EXPECT_FALSE(field().scrollLayout().vertical.shown);
}

TEST_F(FieldTest, ScrollingShiftsEverythingAndTheRulesGoOnFromThere) {
    launchAt(670, 30);
    ASSERT_TRUE(field().scrollLayout().horizontal.shown);
    session.scrollTo(ScrollAxis::horizontal, 10);
    EXPECT_EQ(field().elements().label(ScoreLabel::targets).left, -2);
    field().elements().forEachTargetOldestFirst(
        [](const TTarget& target) { EXPECT_EQ(target.left, 660); });

    tick();
    field().elements().forEachTargetOldestFirst(
        [](const TTarget& target) { EXPECT_EQ(target.left, 665); });
    // Past the maximum the bar stops at the end of the content.
    session.scrollTo(ScrollAxis::horizontal, 1000);
    EXPECT_EQ(field().scrollLayout().horizontal.position, 15);
    field().elements().forEachTargetOldestFirst(
        [](const TTarget& target) { EXPECT_EQ(target.left, 660); });
    EXPECT_EQ(field().elements().label(ScoreLabel::targets).left, -7);

    // Once the targets are gone the bar goes and the labels come back to their places.
    for (int ticks = 0; ticks < 5; ++ticks) {
        tick();
    }
    EXPECT_EQ(field().elements().targetCount(), 0U);
    EXPECT_FALSE(field().scrollLayout().horizontal.shown);
    EXPECT_EQ(field().elements().label(ScoreLabel::targets).left, 8);
}

TEST_F(FieldTest, LabelsSizeThemselvesToTheirTexts) {
    EXPECT_EQ(field().elements().label(ScoreLabel::targets).text, "targets = 0");
    EXPECT_EQ(field().elements().label(ScoreLabel::targets).width, 66);
    miss();
    EXPECT_EQ(field().elements().label(ScoreLabel::misses).width, 60);
}

std::vector<PixelRect> rectanglesOf(const DirtyArea& dirty) {
    return {dirty.rectangles().begin(), dirty.rectangles().end()};
}

TEST_F(FieldTest, QuietTicksAndUnchangedTextsAskForNoFrame) {
    session.takeChanges();
    tick();
    // "new" at the start rewrites three texts that already read so.
    session.startNew();
    const SessionChanges changes = session.takeChanges();
    EXPECT_FALSE(changes.layoutChanged);
    EXPECT_TRUE(changes.dirty.empty());
}

TEST_F(FieldTest, AMovedTargetRepaintsTheStripFromWhereItWasToWhereItIs) {
    launchAt(100, 50);
    dirty();
    tick();
    const DirtyArea moved = dirty();
    EXPECT_FALSE(moved.wholeField());
    EXPECT_THAT(rectanglesOf(moved), ::testing::Each(PixelRect{100, 50, 25, 10}));
    EXPECT_EQ(moved.rectangles().size(), 5U);
}

TEST_F(FieldTest, ANewTextRepaintsTheOldAndTheNewRectangleOfItsLabel) {
    for (int count = 0; count < 9; ++count) {
        miss();
    }
    dirty();
    miss();
    EXPECT_THAT(rectanglesOf(dirty()),
                ElementsAre(PixelRect{8, 40, 60, 13}, PixelRect{8, 40, 66, 13}));
}

TEST_F(FieldTest, TargetsOutsideTheVisibleFieldRepaintNothing) {
    launchAt(100, 500);
    dirty();
    tick();
    EXPECT_TRUE(dirty().empty());
}

TEST_F(FieldTest, ARecolourAndAScrollRepaintTheWholeField) {
    launchAt(100, 50);
    dirty();
    random.script.insert(random.script.end(), {1, 2, 3});
    session.press(PointerEvent{MouseButton::left, 100, 50});
    EXPECT_TRUE(dirty().wholeField());

    launchAt(100, 500);
    dirty();
    session.scrollTo(ScrollAxis::vertical, 20);
    EXPECT_TRUE(dirty().wholeField());
}

TEST_F(FieldTest, ManySmallChangesBecomeOneWholeFrame) {
    for (std::int32_t volley = 0; volley < 13; ++volley) {
        launchAt(10 * volley, 100 + (12 * volley));
    }
    dirty();
    tick();
    EXPECT_TRUE(dirty().wholeField());
}

} // namespace
} // namespace window
