#include "rules/game.h"
#include "tests/rules/fakes.h"
#include "tests/window/test_field.h"
#include "window/field.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace window {
namespace {

using ::testing::ElementsAre;

// The rules on the real field, laid out after each handler as the window does.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::placeDesignLabels(field);
        field.setScrollBarThickness(16);
        field.resize(680, 420);
        field.layOutScrollBars();
        game.FormCreate();
        field.layOutScrollBars();
    }
    void launchAt(std::int32_t left, std::int32_t top) {
        for (int i = 0; i < 5; ++i) {
            random.script.insert(random.script.end(), {0, 0, 0, left, top - 1});
        }
        game.pullClick();
        field.layOutScrollBars();
    }
    void tick() {
        game.movetimerTimer();
        field.layOutScrollBars();
    }

    Field field{testing::fixedWidthText()};
    rules::testing::ScriptedRandom random;
    rules::Game game{field, random};
};

TEST_F(FieldTest, BottomBarShowsForTheLastFourPositionsAndNarrowsNothing) {
    launchAt(300, 30);
    std::vector<std::int32_t> leftsWithBar;
    while (field.elements().targetCount() > 0) {
        tick();
        if (field.scrollLayout().horizontal.shown) {
            EXPECT_EQ(field.fieldHeight(), 404);
            field.elements().forEachTargetOldestFirst(
                [&](const TTarget& target) { leftsWithBar.push_back(target.left); });
        } else {
            EXPECT_EQ(field.fieldHeight(), 420);
        }
        EXPECT_EQ(field.fieldWidth(), 680);
    }
    EXPECT_THAT(leftsWithBar, ElementsAre(665, 665, 665, 665, 665, 670, 670, 670, 670, 670, 675,
                                          675, 675, 675, 675, 680, 680, 680, 680, 680));
    EXPECT_FALSE(field.scrollLayout().horizontal.shown);
    EXPECT_EQ(game.score().targetcount, 0);
}

TEST_F(FieldTest, ATargetLowOnTheFieldBringsTheRightBarWithTheBottomOne) {
    launchAt(670, 405);
    EXPECT_TRUE(field.scrollLayout().horizontal.shown);
    EXPECT_TRUE(field.scrollLayout().vertical.shown);
    EXPECT_EQ(field.fieldWidth(), 664);
    // The narrower field drops them one tick sooner than the full width would.
    tick();
    EXPECT_EQ(field.elements().targetCount(), 0U);
    EXPECT_FALSE(field.scrollLayout().vertical.shown);
}

TEST_F(FieldTest, ScrollingShiftsEverythingAndTheRulesGoOnFromThere) {
    launchAt(670, 30);
    ASSERT_TRUE(field.scrollLayout().horizontal.shown);
    field.scrollTo(ScrollAxis::horizontal, 10);
    EXPECT_EQ(field.elements().label(ScoreLabel::targets).left, -2);
    field.elements().forEachTargetOldestFirst(
        [](const TTarget& target) { EXPECT_EQ(target.left, 660); });

    tick();
    field.elements().forEachTargetOldestFirst(
        [](const TTarget& target) { EXPECT_EQ(target.left, 665); });
    // Past the maximum the bar stops at the end of the content.
    field.scrollTo(ScrollAxis::horizontal, 1000);
    EXPECT_EQ(field.scrollLayout().horizontal.position, 15);
    field.elements().forEachTargetOldestFirst(
        [](const TTarget& target) { EXPECT_EQ(target.left, 660); });
    EXPECT_EQ(field.elements().label(ScoreLabel::targets).left, -7);

    // Once the targets are gone the bar goes and the labels come back to their places.
    for (int ticks = 0; ticks < 5; ++ticks) {
        tick();
    }
    EXPECT_EQ(field.elements().targetCount(), 0U);
    EXPECT_FALSE(field.scrollLayout().horizontal.shown);
    EXPECT_EQ(field.elements().label(ScoreLabel::targets).left, 8);
}

TEST_F(FieldTest, LabelsSizeThemselvesToTheirTexts) {
    EXPECT_EQ(field.elements().label(ScoreLabel::targets).text, "targets = 0");
    EXPECT_EQ(field.elements().label(ScoreLabel::targets).width, 66);
    game.FormClick();
    field.layOutScrollBars();
    EXPECT_EQ(field.elements().label(ScoreLabel::misses).width, 60);
}

std::vector<PixelRect> rectanglesOf(const DirtyArea& dirty) {
    return {dirty.rectangles().begin(), dirty.rectangles().end()};
}

TEST_F(FieldTest, QuietTicksAndUnchangedTextsAskForNoFrame) {
    field.takeDirtyArea();
    tick();
    field.setLabelText(ScoreLabel::hits, "hits = 0");
    EXPECT_FALSE(field.layOutScrollBars());
    EXPECT_TRUE(field.takeDirtyArea().empty());
}

TEST_F(FieldTest, AMovedTargetRepaintsTheStripFromWhereItWasToWhereItIs) {
    launchAt(100, 50);
    field.takeDirtyArea();
    tick();
    const DirtyArea dirty = field.takeDirtyArea();
    EXPECT_FALSE(dirty.wholeField());
    EXPECT_THAT(rectanglesOf(dirty), ::testing::Each(PixelRect{100, 50, 25, 10}));
    EXPECT_EQ(dirty.rectangles().size(), 5U);
}

TEST_F(FieldTest, ANewTextRepaintsTheOldAndTheNewRectangleOfItsLabel) {
    for (int miss = 0; miss < 9; ++miss) {
        game.FormClick();
    }
    field.layOutScrollBars();
    field.takeDirtyArea();
    game.FormClick();
    field.layOutScrollBars();
    EXPECT_THAT(rectanglesOf(field.takeDirtyArea()),
                ElementsAre(PixelRect{8, 40, 60, 13}, PixelRect{8, 40, 66, 13}));
}

TEST_F(FieldTest, TargetsOutsideTheVisibleFieldRepaintNothing) {
    launchAt(100, 500);
    field.takeDirtyArea();
    tick();
    EXPECT_TRUE(field.takeDirtyArea().empty());
}

TEST_F(FieldTest, ARecolourAndAScrollRepaintTheWholeField) {
    launchAt(100, 50);
    field.takeDirtyArea();
    random.script.insert(random.script.end(), {1, 2, 3});
    game.vanilla(field.elements().topmostAt(100, 50).target);
    field.layOutScrollBars();
    EXPECT_TRUE(field.takeDirtyArea().wholeField());

    launchAt(100, 500);
    field.takeDirtyArea();
    field.scrollTo(ScrollAxis::vertical, 20);
    field.layOutScrollBars();
    EXPECT_TRUE(field.takeDirtyArea().wholeField());
}

TEST_F(FieldTest, ManySmallChangesBecomeOneWholeFrame) {
    for (std::int32_t volley = 0; volley < 13; ++volley) {
        launchAt(10 * volley, 100 + 12 * volley);
    }
    field.takeDirtyArea();
    tick();
    EXPECT_TRUE(field.takeDirtyArea().wholeField());
}

} // namespace
} // namespace window
