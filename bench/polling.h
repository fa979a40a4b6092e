#pragma once

#include <chrono>
#include <thread>

namespace bench {

using Clock = std::chrono::steady_clock;

// Often enough that a change on the screen is seen within a fraction of a millisecond, and
// seldom enough to leave the cores to the server and the program that draw it.
inline constexpr std::chrono::microseconds pollInterval{200};

// Asks `condition` until it gives something true, or until `deadline` has passed, and returns
// its last answer.
template <typename Condition>
auto pollUntil(Clock::duration deadline, Condition condition) -> decltype(condition()) {
    const Clock::time_point end = Clock::now() + deadline;
    for (;;) {
        auto answer = condition();
        if (answer || Clock::now() > end) {
            return answer;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

} // namespace bench
