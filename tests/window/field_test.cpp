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

TEST_F(FieldTest, RepaintIsAskedOnlyWhenSomethingChanged) {
    field.takeRepaintRequest();
    tick();
    EXPECT_FALSE(field.takeRepaintRequest());
    launchAt(10, 10);
    EXPECT_TRUE(field.takeRepaintRequest());
    tick();
    EXPECT_TRUE(field.takeRepaintRequest());
}

} // namespace
} // namespace window
