#pragma once

#include <cstdint>

namespace rules {

// Signed overflow is undefined in C++, so counts and places wrap through unsigned
// arithmetic: the result is that of 32-bit two's complement.
constexpr std::int32_t wrappingAdd(std::int32_t value, std::int32_t delta) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                     static_cast<std::uint32_t>(delta));
}

} // namespace rules
