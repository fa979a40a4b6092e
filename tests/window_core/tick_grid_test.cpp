#include "window_core/tick_grid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

namespace window {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

struct WaitCase {
    const char* name;
    // The timer was armed at this time, and the tick it was armed for has fired since.
    std::optional<nanoseconds> armedAt;
    nanoseconds now;
    nanoseconds wait;
};

std::ostream& operator<<(std::ostream& out, const WaitCase& row) {
    return out << row.name;
}

class TickGridWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(TickGridWaitTest, NextTickFallsOnTheGrid) {
    const WaitCase& row = GetParam();
    TickGrid grid(milliseconds(50));
    if (row.armedAt) {
        static_cast<void>(grid.waitFrom(*row.armedAt));
        grid.fired();
    }
    EXPECT_EQ(grid.waitFrom(row.now), row.wait);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TickGridWaitTest,
    ::testing::Values(
        WaitCase{"the first tick comes one interval after the start",
                 {},
                 nanoseconds(0),
                 milliseconds(50)},
        WaitCase{
            "a pull between ticks waits for the next one", {}, milliseconds(120), milliseconds(30)},
        WaitCase{"a pull just after a grid point waits almost a whole interval",
                 {},
                 milliseconds(150) + microseconds(1),
                 milliseconds(50) - microseconds(1)},
        WaitCase{"a pull on a grid point ticks at once", {}, milliseconds(150), nanoseconds(0)},
        WaitCase{"a timer that fired late keeps the grid", milliseconds(120), milliseconds(154),
                 milliseconds(46)},
        WaitCase{"a timer that fired early does not fire the same tick again", milliseconds(120),
                 milliseconds(150) - microseconds(100), milliseconds(50) + microseconds(100)},
        WaitCase{"after a long sleep the grid is where it always was", milliseconds(120),
                 std::chrono::seconds(3600) + milliseconds(1), milliseconds(49)},
        WaitCase{"a late wake-up on a grid point ticks at once", milliseconds(120),
                 std::chrono::seconds(10), nanoseconds(0)}),
    [](const ::testing::TestParamInfo<WaitCase>& row) {
        return "row" + std::to_string(row.index);
    });

} // namespace
} // namespace window
