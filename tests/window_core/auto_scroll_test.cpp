#include "window_core/auto_scroll.h"
#include "window_core/stacking_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace window {
namespace {

struct ScrollCase {
    const char* name;
    Edges edges;
    std::int32_t horizontalPosition;
    std::int32_t verticalPosition;
    bool horizontalShown;
    bool verticalShown;
    std::int32_t clientWidth;
    std::int32_t clientHeight;
    std::int32_t shiftX;
    std::int32_t shiftY;
};

void PrintTo(const ScrollCase& scrollCase, std::ostream* out) {
    *out << scrollCase.name;
}

class AutoScrollTest : public ::testing::TestWithParam<ScrollCase> {};

// An outer area of 680 x 420 with bars 16 pixels thick.
TEST_P(AutoScrollTest, ShowsTheBarsThatSomethingReachesPast) {
    const ScrollCase& expected = GetParam();
    const ScrollOutcome outcome = layOutScrollBars(ScrollRequest{
        680, 420, 16, expected.edges, expected.horizontalPosition, expected.verticalPosition});
    EXPECT_EQ(outcome.layout.horizontal.shown, expected.horizontalShown);
    EXPECT_EQ(outcome.layout.vertical.shown, expected.verticalShown);
    EXPECT_EQ(outcome.layout.clientWidth, expected.clientWidth);
    EXPECT_EQ(outcome.layout.clientHeight, expected.clientHeight);
    EXPECT_EQ(outcome.shiftX, expected.shiftX);
    EXPECT_EQ(outcome.shiftY, expected.shiftY);
    // Whatever a position gives up, the content moves back by.
    EXPECT_EQ(outcome.layout.horizontal.position, expected.horizontalPosition - expected.shiftX);
    EXPECT_EQ(outcome.layout.vertical.position, expected.verticalPosition - expected.shiftY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoScrollTest,
    ::testing::Values(
        ScrollCase{"nothing past an edge", {100, 53}, 0, 0, false, false, 680, 420, 0, 0},
        ScrollCase{"right edge on the border", {680, 420}, 0, 0, false, false, 680, 420, 0, 0},
        ScrollCase{"one pixel past the right", {681, 53}, 0, 0, true, false, 680, 404, 0, 0},
        ScrollCase{"one pixel past the bottom", {100, 421}, 0, 0, false, true, 664, 420, 0, 0},
        ScrollCase{
            "the bottom bar uncovers the bottom", {690, 410}, 0, 0, true, true, 664, 404, 0, 0},
        ScrollCase{
            "the right bar uncovers the right", {670, 421}, 0, 0, true, true, 664, 404, 0, 0},
        ScrollCase{
            "scrolled content shrinks back", {600, 53}, 50, 0, false, false, 680, 420, 50, 0},
        ScrollCase{
            "a position past the new maximum", {660, 53}, 40, 0, true, false, 680, 404, 20, 0},
        ScrollCase{
            "content scrolled down shrinks back", {100, 300}, 0, 50, false, false, 680, 420, 0, 50},
        ScrollCase{"a vertical position past the new maximum",
                   {100, 400},
                   0,
                   30,
                   false,
                   true,
                   664,
                   420,
                   0,
                   20},
        ScrollCase{"a vertical position within the range stays",
                   {100, 430},
                   0,
                   10,
                   false,
                   true,
                   664,
                   420,
                   0,
                   0},
        ScrollCase{"each position clamps on its own axis",
                   {700, 400},
                   10,
                   60,
                   true,
                   true,
                   664,
                   404,
                   0,
                   4}));

TEST(AutoScrollBarTest, RangeAndPageDescribeTheScrollableContent) {
    const ScrollOutcome outcome = layOutScrollBars(ScrollRequest{680, 420, 16, {700, 53}, 10, 0});
    EXPECT_EQ(outcome.layout.horizontal.range, 710);
    EXPECT_EQ(outcome.layout.horizontal.page, 680);
    EXPECT_EQ(outcome.layout.horizontal.position, 10);
}

TEST(AutoScrollBarTest, AreaSmallerThanTheBarsLeavesNoNegativeClient) {
    const ScrollOutcome outcome = layOutScrollBars(ScrollRequest{5, 5, 16, {60, 60}, 0, 0});
    EXPECT_EQ(outcome.layout.clientWidth, 0);
    EXPECT_EQ(outcome.layout.clientHeight, 0);
}

} // namespace
} // namespace window
