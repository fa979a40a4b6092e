#include "window/x11_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace window {
namespace {

struct ExtentsCase {
    const char* name;
    // The property's values as the X server sends them: left, right, top, bottom.
    std::array<std::uint32_t, 4> reply;
    QMargins expected;
};

class FrameExtentsTest : public ::testing::TestWithParam<ExtentsCase> {};

TEST_P(FrameExtentsTest, TakeTheirFourSidesInTheOrderOfTheProperty) {
    EXPECT_EQ(frameMarginsFromExtents(GetParam().reply), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FrameExtentsTest,
    ::testing::Values(
        // xprop's _NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5 for the game under openbox.
        ExtentsCase{"openbox", {1, 1, 20, 5}, QMargins(1, 20, 1, 5)},
        ExtentsCase{"every side its own", {4, 2, 28, 6}, QMargins(4, 28, 2, 6)},
        ExtentsCase{"no frame", {0, 0, 0, 0}, QMargins()}),
    [](const ::testing::TestParamInfo<ExtentsCase>& row) {
        std::string name = row.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
} // namespace window
