#include "rules/random_source.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace rules {

void ClockSeededRandom::seedFromClock() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    seed(static_cast<std::uint64_t>(ticks));
}

void ClockSeededRandom::seed(std::uint64_t value) {
    // Both halves of the clock reading feed the state; nearby seeds still diverge at once.
    std::seed_seq sequence{static_cast<std::uint32_t>(value),
                           static_cast<std::uint32_t>(value >> 32U)};
    engine_.seed(sequence);
}

std::int32_t ClockSeededRandom::drawBelow(std::int32_t bound) {
    const auto raw = static_cast<std::uint32_t>(engine_());
    if (bound <= 0) {
        return 0;
    }
    // Lemire's multiply-and-reject: unbiased without a division on the common path.
    const auto range = static_cast<std::uint32_t>(bound);
    std::uint64_t product = static_cast<std::uint64_t>(raw) * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
        const std::uint32_t threshold = (0U - range) % range;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(engine_())) * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::int32_t>(product >> 32U);
}

} // namespace rules
