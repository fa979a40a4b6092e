#pragma once

#include "rules/colour.h"

#include <cstdint>

namespace rules {

struct TTarget {
    static constexpr std::int32_t width = 20;
    static constexpr std::int32_t height = 10;

    std::int32_t left = 0;
    std::int32_t top = 0;
    Colour colour = Colour::fromRgb(0, 0, 0);

    friend constexpr bool operator==(const TTarget&, const TTarget&) = default;
};

// Names one target in flight, and increases in launch order. The field numbers targets from 1
// to 2^31 - 1; a launch that finds those numbers spent first numbers the targets still in flight
// afresh from 1, in launch order, so an id holds for a whole flight only while no such launch
// comes, and one kept from before it names another target or none.
using TargetId = std::uint64_t;

} // namespace rules
