#include "rules/random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace rules {
namespace {

TEST(ClockSeededRandomTest, DrawsStayBelowTheBound) {
    ClockSeededRandom random;
    random.seed(42);
    for (const std::int32_t bound :
         {1, 2, 3, 255, 348, 1000, std::numeric_limits<std::int32_t>::max()}) {
        for (int i = 0; i < 2000; ++i) {
            const std::int32_t value = random.drawBelow(bound);
            ASSERT_GE(value, 0);
            ASSERT_LT(value, bound);
        }
    }
}

TEST(ClockSeededRandomTest, ZeroAndNegativeBoundsGiveZeroAndStillAdvance) {
    ClockSeededRandom degenerate;
    ClockSeededRandom twin;
    degenerate.seed(7);
    twin.seed(7);
    for (const std::int32_t bound : {0, -1, -10, std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(degenerate.drawBelow(bound), 0);
        // A bound of 1 consumes exactly one value and never rejects.
        EXPECT_EQ(twin.drawBelow(1), 0);
        EXPECT_EQ(degenerate.drawBelow(1000000), twin.drawBelow(1000000));
    }
}

TEST(ClockSeededRandomTest, SmallBoundIsRoughlyUniform) {
    ClockSeededRandom random;
    random.seed(2024);
    constexpr int bound = 5;
    constexpr int draws = 50000;
    std::array<int, bound> counts{};
    for (int i = 0; i < draws; ++i) {
        ++counts.at(static_cast<std::size_t>(random.drawBelow(bound)));
    }
    double chiSquare = 0;
    constexpr double expected = static_cast<double>(draws) / bound;
    for (const int count : counts) {
        chiSquare += (count - expected) * (count - expected) / expected;
    }
    // 4 degrees of freedom: 18.47 is the 0.999 quantile.
    EXPECT_LT(chiSquare, 18.47);
}

std::vector<std::int32_t> firstDraws(ClockSeededRandom& random) {
    std::vector<std::int32_t> values;
    values.reserve(16);
    for (int i = 0; i < 16; ++i) {
        values.push_back(random.drawBelow(255));
    }
    return values;
}

TEST(ClockSeededRandomTest, DifferentSeedsGiveDifferentSequences) {
    ClockSeededRandom first;
    ClockSeededRandom second;
    first.seed(1);
    second.seed(2);
    EXPECT_NE(firstDraws(first), firstDraws(second));

    first.seedFromClock();
    second.seedFromClock();
    EXPECT_NE(firstDraws(first), firstDraws(second));
}

} // namespace
} // namespace rules
