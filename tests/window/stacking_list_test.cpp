#include "window/stacking_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace window {
namespace {

using ::testing::ElementsAre;

TTarget at(std::int32_t left, std::int32_t top) {
    return TTarget{left, top, rules::Colour::fromRgb(1, 2, 3)};
}

std::vector<std::int32_t> leftsOldestFirst(const StackingList& list) {
    std::vector<std::int32_t> lefts;
    list.forEachTargetOldestFirst(
        [&lefts](const TTarget& target) { lefts.push_back(target.left); });
    return lefts;
}

TEST(StackingListTest, VisitsNewestFirstAndKeepsLaunchOrderThroughRemovals) {
    StackingList list;
    std::vector<TargetId> ids;
    ids.reserve(6);
    for (std::int32_t left = 0; left < 6; ++left) {
        ids.push_back(list.addTarget(at(left, 0)));
    }
    EXPECT_TRUE(list.removeTarget(ids[1]));
    EXPECT_FALSE(list.removeTarget(ids[1]));

    std::vector<std::int32_t> visited;
    list.visitTargetsNewestFirst([&visited](TTarget& target) {
        visited.push_back(target.left);
        return target.left == 3 ? rules::Visit::remove : rules::Visit::keep;
    });
    EXPECT_THAT(visited, ElementsAre(5, 4, 3, 2, 0));
    EXPECT_THAT(leftsOldestFirst(list), ElementsAre(0, 2, 4, 5));
    EXPECT_EQ(list.targetCount(), 4U);
    // Ids stay valid across the sweep that closed the holes.
    ASSERT_NE(list.findTarget(ids[4]), nullptr);
    EXPECT_EQ(list.findTarget(ids[4])->left, 4);
    EXPECT_EQ(list.findTarget(ids[3]), nullptr);
}

TEST(StackingListTest, ManyHitsStayFindableAndAnEmptyFieldGivesItsMemoryBack) {
    StackingList list;
    std::vector<TargetId> ids;
    ids.reserve(1000);
    for (std::int32_t i = 0; i < 1000; ++i) {
        ids.push_back(list.addTarget(at(i, i)));
    }
    for (std::size_t i = 0; i < ids.size(); i += 2) {
        ASSERT_TRUE(list.removeTarget(ids[i]));
    }
    for (std::size_t i = 1; i < ids.size(); i += 2) {
        ASSERT_NE(list.findTarget(ids[i]), nullptr);
        EXPECT_EQ(list.findTarget(ids[i])->left, static_cast<std::int32_t>(i));
    }
    for (std::size_t i = 1; i < ids.size(); i += 2) {
        ASSERT_TRUE(list.removeTarget(ids[i]));
    }
    EXPECT_EQ(list.targetCount(), 0U);
    EXPECT_EQ(list.bytesHeldForTargets(), 0U);
}

TEST(StackingListTest, TopmostIsTheNewestTargetThenTheLastLabel) {
    StackingList list;
    list.label(ScoreLabel::hits) = LabelElement{8, 24, 40, 13, "hits = 0"};
    list.label(ScoreLabel::targets) = LabelElement{8, 8, 60, 20, "targets = 0"};
    const TargetId older = list.addTarget(at(10, 10));
    const TargetId newer = list.addTarget(at(15, 12));

    EXPECT_EQ(list.topmostAt(16, 13).target, newer);
    EXPECT_EQ(list.topmostAt(10, 10).target, older);
    EXPECT_EQ(list.topmostAt(30, 12).kind, Element::Kind::target);
    // Where the two labels overlap, the one made later is on top.
    EXPECT_EQ(list.topmostAt(9, 25).label, ScoreLabel::targets);
    EXPECT_EQ(list.topmostAt(9, 37).label, ScoreLabel::hits);
    EXPECT_EQ(list.topmostAt(300, 300).kind, Element::Kind::window);
}

TEST(StackingListTest, FurthestEdgesSkipRemovedTargetsAndShiftMovesEverything) {
    StackingList list;
    list.label(ScoreLabel::misses) = LabelElement{8, 40, 50, 13, "misses = 0"};
    list.addTarget(at(100, 30));
    const TargetId far = list.addTarget(at(500, 400));
    list.removeTarget(far);
    EXPECT_EQ(list.furthestEdges().right, 120);
    EXPECT_EQ(list.furthestEdges().bottom, 53);

    list.shift(-30, 5);
    EXPECT_EQ(list.label(ScoreLabel::misses).left, -22);
    EXPECT_EQ(list.label(ScoreLabel::misses).top, 45);
    EXPECT_THAT(leftsOldestFirst(list), ElementsAre(70));
}

} // namespace
} // namespace window
