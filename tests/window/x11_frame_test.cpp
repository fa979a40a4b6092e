#include "window/x11_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

// Found by GoogleTest for its messages, beside the type: by argument-dependent lookup, which
// passes over an anonymous namespace.
// NOLINTNEXTLINE(misc-use-anonymous-namespace)
static void PrintTo(const QMargins& margins, std::ostream* out) {
    *out << "QMargins(" << margins.left() << ", " << margins.top() << ", " << margins.right()
         << ", " << margins.bottom() << ")";
}

namespace window {
namespace {

const QSize xScreen(1280, 1024);

struct ExtentsCase {
    const char* name;
    // The property's values as the X server sends them: left, right, top, bottom.
    std::array<std::uint32_t, 4> reply;
    // Empty: no usable frame.
    std::optional<QMargins> expected;
};

void PrintTo(const ExtentsCase& row, std::ostream* out) {
    *out << row.name;
}

class FrameExtentsTest : public ::testing::TestWithParam<ExtentsCase> {};

TEST_P(FrameExtentsTest, TakeTheirFourSidesInTheOrderOfThePropertyWhereTheyFitTheScreen) {
    EXPECT_EQ(frameMarginsFromExtents(GetParam().reply, xScreen), GetParam().expected);
}

constexpr std::uint32_t mostUnsigned = 4'294'967'295U;

INSTANTIATE_TEST_SUITE_P(
    Replies, FrameExtentsTest,
    ::testing::Values(
        // xprop's _NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5 for the game under openbox.
        ExtentsCase{"openbox", {1, 1, 20, 5}, QMargins(1, 20, 1, 5)},
        ExtentsCase{"every side its own", {4, 2, 28, 6}, QMargins(4, 28, 2, 6)},
        ExtentsCase{"no frame", {0, 0, 0, 0}, QMargins()},
        ExtentsCase{"a pixel left across", {639, 640, 0, 0}, QMargins(639, 0, 640, 0)},
        ExtentsCase{"a pixel left down", {0, 0, 1000, 23}, QMargins(0, 1000, 0, 23)},
        // What a buggy window manager may set: none of it is a frame.
        ExtentsCase{"as wide as the screen", {640, 640, 0, 0}, std::nullopt},
        ExtentsCase{"as tall as the screen", {0, 0, 1000, 24}, std::nullopt},
        ExtentsCase{"a hundred thousand each", {100'000, 100'000, 100'000, 100'000}, std::nullopt},
        ExtentsCase{"the most int each",
                    {2'147'483'647, 2'147'483'647, 2'147'483'647, 2'147'483'647},
                    std::nullopt},
        ExtentsCase{"past int", {0, 0, 2'147'483'648U, 0}, std::nullopt},
        ExtentsCase{"the most unsigned each",
                    {mostUnsigned, mostUnsigned, mostUnsigned, mostUnsigned},
                    std::nullopt},
        // Summed in 32 bits, the two sides would come to 1.
        ExtentsCase{"sides that wrap around", {mostUnsigned, 2, 0, 0}, std::nullopt}),
    [](const ::testing::TestParamInfo<ExtentsCase>& row) {
        std::string name = row.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
} // namespace window
