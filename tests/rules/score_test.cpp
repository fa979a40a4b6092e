#include "rules/score_texts.h"
#include "rules/wrapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace rules {
namespace {

constexpr auto int32Max = std::numeric_limits<std::int32_t>::max();
constexpr auto int32Min = std::numeric_limits<std::int32_t>::min();

TEST(ScoreTextTest, PrefixThenPlainDecimal) {
    EXPECT_EQ(hitsText(0), "hits = 0");
    EXPECT_EQ(targetsText(-3), "targets = -3");
    EXPECT_EQ(missesText(1234567), "misses = 1234567");
    EXPECT_EQ(targetsText(int32Min), "targets = -2147483648");
    EXPECT_EQ(hitsText(int32Max), "hits = 2147483647");
}

struct Sum {
    std::int32_t value;
    std::int32_t delta;
    std::int32_t expected;
};

constexpr std::array<Sum, 7> sums{{
    {int32Max, 1, int32Min},
    {int32Min, -1, int32Max},
    {int32Max - 2, 5, int32Min + 2},
    {int32Min, int32Min, 0},
    {int32Max, int32Max, -2},
    {-3, 5, 2},
    {0, -1, -1},
}};

constexpr bool allRowsHold() {
    return std::all_of(sums.begin(), sums.end(), [](const Sum& row) {
        return wrappingAdd(row.value, row.delta) == row.expected;
    });
}

// Evaluated by the compiler too: signed overflow in a constant expression does not compile,
// where at run time an optimiser may make plain signed addition look right.
static_assert(allRowsHold());

class WrappingAddTest : public ::testing::TestWithParam<Sum> {};

TEST_P(WrappingAddTest, MatchesTwosComplement) {
    EXPECT_EQ(wrappingAdd(GetParam().value, GetParam().delta), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, WrappingAddTest, ::testing::ValuesIn(sums));

} // namespace
} // namespace rules
