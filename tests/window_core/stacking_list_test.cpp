#include "rules/colour.h"
#include "rules/field_operations.h"
#include "tests/support/counting_allocation.h"
#include "window_core/stacking_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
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
    const std::ptrdiff_t before = testing::bytesAllocated();
    for (std::int32_t i = 0; i < 1000; ++i) {
        ids.push_back(list.addTarget(at(i, i)));
    }
    // The count sees the targets' array.
    EXPECT_GE(testing::bytesAllocated() - before,
              static_cast<std::ptrdiff_t>(ids.size() * sizeof(TTarget)));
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
    EXPECT_EQ(testing::bytesAllocated(), before);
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

struct EdgeStep {
    enum class Kind : std::uint8_t { add, read, remove, shift, tick };
    Kind kind;
    std::int32_t x;
    std::int32_t y;
};

EdgeStep add(std::int32_t left, std::int32_t top) {
    return {EdgeStep::Kind::add, left, top};
}
// Asks for the edges, which fills the cache that the later steps must keep true.
EdgeStep readEdges() {
    return {EdgeStep::Kind::read, 0, 0};
}
// Removes the target added by the step's add number `nth`, counting from 0.
EdgeStep removeAdded(std::int32_t nth) {
    return {EdgeStep::Kind::remove, nth, 0};
}
EdgeStep shiftBy(std::int32_t dx, std::int32_t dy) {
    return {EdgeStep::Kind::shift, dx, dy};
}
// A tick that moves every target right.
EdgeStep tickRight(std::int32_t dx) {
    return {EdgeStep::Kind::tick, dx, 0};
}

struct EdgeCase {
    const char* name;
    std::vector<EdgeStep> steps;
    Edges expected;
};

void PrintTo(const EdgeCase& edgeCase, std::ostream* out) {
    *out << edgeCase.name;
}

class FurthestEdgesTest : public ::testing::TestWithParam<EdgeCase> {};

// No labels, so that the edges are the targets' alone.
TEST_P(FurthestEdgesTest, FollowEveryChangeAfterTheyWereRead) {
    StackingList list;
    std::vector<TargetId> ids;
    for (const EdgeStep& step : GetParam().steps) {
        switch (step.kind) {
        case EdgeStep::Kind::add:
            ids.push_back(list.addTarget(at(step.x, step.y)));
            break;
        case EdgeStep::Kind::read:
            static_cast<void>(list.furthestEdges());
            break;
        case EdgeStep::Kind::remove:
            ASSERT_TRUE(list.removeTarget(ids.at(static_cast<std::size_t>(step.x))));
            break;
        case EdgeStep::Kind::shift:
            list.shift(step.x, step.y);
            break;
        case EdgeStep::Kind::tick:
            list.visitTargetsNewestFirst([&step](TTarget& target) {
                target.left += step.x;
                return rules::Visit::keep;
            });
            break;
        }
    }
    const Edges edges = list.furthestEdges();
    EXPECT_EQ(edges.right, GetParam().expected.right);
    EXPECT_EQ(edges.bottom, GetParam().expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Cache, FurthestEdgesTest,
    ::testing::Values(EdgeCase{"measured afresh", {add(100, 30), add(50, 200)}, {120, 210}},
                      EdgeCase{"a target added after a reading extends the right edge",
                               {add(100, 30), readEdges(), add(200, 50)},
                               {220, 60}},
                      EdgeCase{"a target added after a reading extends the bottom by its height",
                               {add(100, 30), readEdges(), add(50, 200)},
                               {120, 210}},
                      EdgeCase{"a target added inside the edges leaves them",
                               {add(100, 30), readEdges(), add(10, 10)},
                               {120, 40}},
                      EdgeCase{"a shift after a reading moves the edges",
                               {add(100, 30), readEdges(), shiftBy(-30, 5)},
                               {90, 45}},
                      EdgeCase{"a tick after a reading moves the right edge",
                               {add(100, 30), readEdges(), tickRight(5)},
                               {125, 40}},
                      EdgeCase{"removing the target on the right edge alone pulls it back",
                               {add(100, 30), add(50, 200), readEdges(), removeAdded(0)},
                               {70, 210}},
                      EdgeCase{"removing the target on the bottom edge alone pulls it back",
                               {add(100, 30), add(50, 200), readEdges(), removeAdded(1)},
                               {120, 40}}));

} // namespace
} // namespace window
