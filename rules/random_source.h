#pragma once

#include "rules/interface.h"

#include <cstdint>
#include <random>

namespace rules {

class RandomSource : public rules::Interface {
public:
    virtual void seedFromClock() = 0;
    // Uniform over 0 .. bound - 1; 0 for a bound of 0 or below. Every draw advances the source.
    virtual std::int32_t drawBelow(std::int32_t bound) = 0;
};

class ClockSeededRandom final : public RandomSource {
public:
    void seedFromClock() override;
    void seed(std::uint64_t value);
    std::int32_t drawBelow(std::int32_t bound) override;

private:
    std::mt19937 engine_;
};

} // namespace rules
