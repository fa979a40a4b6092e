#include "window_core/resolution.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace window {
namespace {

struct MulDivCase {
    const char* name;
    std::int32_t a;
    std::int32_t b;
    std::int32_t c;
    std::int32_t expected;
};

void PrintTo(const MulDivCase& mulDivCase, std::ostream* out) {
    *out << mulDivCase.name;
}

class MulDivTest : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTest, RoundsToTheNearestWithHalvesAwayFromZero) {
    const MulDivCase& row = GetParam();
    EXPECT_EQ(mulDiv(row.a, row.b, row.c), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MulDivTest,
    ::testing::Values(MulDivCase{"exact", 11, 192, 96, 22},
                      MulDivCase{"three quarters rounds up", 11, 120, 96, 14},
                      MulDivCase{"a half rounds up", 11, 144, 96, 17},
                      MulDivCase{"a quarter rounds down", 40, 16, 13, 49},
                      MulDivCase{"two and a half rounds away, not to even", 5, 1, 2, 3},
                      MulDivCase{"a negative half rounds away from zero", -5, 1, 2, -3},
                      MulDivCase{"a negative factor rounds the same", 5, -1, 2, -3},
                      MulDivCase{"a negative divisor rounds the same", 5, 1, -2, -3},
                      MulDivCase{"two negatives make a positive", -5, -1, 2, 3},
                      MulDivCase{"a small negative fraction rounds towards zero", -7, 3, 4, -5},
                      MulDivCase{"a large negative fraction rounds away", -7, 5, 4, -9},
                      MulDivCase{"the product may pass 32 bits", 2'000'000'000, 3, 4,
                                 1'500'000'000},
                      MulDivCase{"and negatively too", -2'000'000'000, 3, 4, -1'500'000'000}));

struct ResolutionCase {
    std::int32_t dotsPerInch;
    std::int32_t fontPixels;
};

void PrintTo(const ResolutionCase& resolution, std::ostream* out) {
    *out << resolution.dotsPerInch << " dpi";
}

class FontPixelHeightTest : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(FontPixelHeightTest, ElevenPixelsAtTheDesignResolutionScaleAndRound) {
    EXPECT_EQ(fontPixelHeightAt(GetParam().dotsPerInch), GetParam().fontPixels);
}

INSTANTIATE_TEST_SUITE_P(Dpi, FontPixelHeightTest,
                         ::testing::Values(ResolutionCase{72, 8}, ResolutionCase{96, 11},
                                           ResolutionCase{120, 14}, ResolutionCase{144, 17},
                                           ResolutionCase{192, 22}));

struct LabelCoordinateCase {
    const char* name;
    std::int32_t design;
    std::int32_t dotsPerInch;
    std::int32_t textHeight;
    std::int32_t expected;
};

void PrintTo(const LabelCoordinateCase& labelCase, std::ostream* out) {
    *out << labelCase.name;
}

class LabelCoordinateTest : public ::testing::TestWithParam<LabelCoordinateCase> {};

TEST_P(LabelCoordinateTest, ScalesByTheTextHeightOverThirteen) {
    const LabelCoordinateCase& row = GetParam();
    EXPECT_EQ(scaledLabelCoordinate(row.design, row.dotsPerInch, row.textHeight), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelCoordinateTest,
    ::testing::Values(LabelCoordinateCase{"the design resolution keeps the place", 24, 96, 25, 24},
                      LabelCoordinateCase{"the design text height keeps the place", 24, 144, 13,
                                          24},
                      LabelCoordinateCase{"8 at 120 dpi, text 16 high", 8, 120, 16, 10},
                      LabelCoordinateCase{"24 at 120 dpi, text 16 high", 24, 120, 16, 30},
                      LabelCoordinateCase{"40 at 120 dpi, text 16 high", 40, 120, 16, 49},
                      LabelCoordinateCase{"8 at 144 dpi, text 20 high", 8, 144, 20, 12},
                      LabelCoordinateCase{"24 at 144 dpi, text 20 high", 24, 144, 20, 37},
                      LabelCoordinateCase{"40 at 144 dpi, text 20 high", 40, 144, 20, 62},
                      LabelCoordinateCase{"8 at 192 dpi, text 25 high", 8, 192, 25, 15},
                      LabelCoordinateCase{"24 at 192 dpi, text 25 high", 24, 192, 25, 46},
                      LabelCoordinateCase{"40 at 192 dpi, text 25 high", 40, 192, 25, 77},
                      LabelCoordinateCase{"a smaller text moves labels up", 40, 72, 10, 31}));

struct TitleCase {
    const char* path;
    const char* expected;
};

void PrintTo(const TitleCase& titleCase, std::ostream* out) {
    *out << '"' << titleCase.path << '"';
}

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, IsTheFileNameToItsFirstDotWithTheRestLowered) {
    EXPECT_EQ(applicationTitle(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, ApplicationTitleTest,
                         ::testing::Values(TitleCase{"Project1", "Project1"},
                                           TitleCase{"/usr/games/Project1", "Project1"},
                                           TitleCase{"./build/release/window/Project1", "Project1"},
                                           TitleCase{"PROJECT1", "Project1"},
                                           TitleCase{"project1", "project1"},
                                           TitleCase{"/opt/MY.GAME.EXE", "My"},
                                           TitleCase{"/opt/games.d/Vellisk", "Vellisk"},
                                           TitleCase{"/home/a/.Hidden", ""},
                                           TitleCase{"/usr/bin/", ""}, TitleCase{"", ""},
                                           TitleCase{"\xc3\x89"
                                                     "CRAN",
                                                     "\xc3\x89"
                                                     "cran"}));

} // namespace
} // namespace window
