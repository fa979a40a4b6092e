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

// Stable for the target's whole flight, and increasing in launch order.
using TargetId = std::uint64_t;

} // namespace rules
