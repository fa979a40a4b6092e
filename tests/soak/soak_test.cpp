#include "rules/random_source.h"
#include "tests/support/checked_session.h"
#include "tests/support/counting_allocation.h"
#include "window_core/field.h"
#include "window_core/pointer_router.h"
#include "window_core/stacking_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace window {
namespace {

// An hour at 20 ticks a second.
constexpr int ticksInAnHour = 72'000;

// The player and the window manager: volleys, presses, releases, resizes and scrolling.
class Player {
public:
    explicit Player(std::uint32_t seed)
        : engine_(seed) {}

    bool chance(int oneIn) {
        return std::uniform_int_distribution<int>(0, oneIn - 1)(engine_) == 0;
    }
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }

    PointerEvent pointer(std::int64_t x, std::int64_t y) {
        static constexpr std::array<MouseButton, 8> buttons{
            MouseButton::left,  MouseButton::left,   MouseButton::left, MouseButton::left,
            MouseButton::right, MouseButton::middle, MouseButton::left, MouseButton::other};
        PointerEvent event;
        event.button = buttons.at(static_cast<std::size_t>(between(0, 7)));
        event.doubleClick = chance(6);
        event.x = static_cast<std::int16_t>(std::clamp<std::int64_t>(x, INT16_MIN, INT16_MAX));
        event.y = static_cast<std::int16_t>(std::clamp<std::int64_t>(y, INT16_MIN, INT16_MAX));
        return event;
    }

    // Somewhere on or just around one of the targets in flight.
    PointerEvent aimAt(const std::vector<TTarget>& targets) {
        const TTarget& target =
            targets.at(static_cast<std::size_t>(between(0, static_cast<int>(targets.size()) - 1)));
        return pointer(std::int64_t{target.left} + between(-2, 21),
                       std::int64_t{target.top} + between(-2, 11));
    }

private:
    std::mt19937 engine_;
};

struct Size {
    std::int32_t width;
    std::int32_t height;
};

// The design size first; then empty, a pixel, lower than a target, and the largest a window
// system gives.
constexpr std::array<Size, 8> sizes{{{680, 420},
                                     {0, 0},
                                     {1, 1},
                                     {300, 7},
                                     {16'777'215, 16'777'215},
                                     {400, 300},
                                     {2000, 60},
                                     {120, 900}}};

class SoakTest : public ::testing::Test {
protected:
    SoakTest() { random.seed(20'240'601); }

    void playOneTick() {
        if (player.chance(30)) {
            session.pull();
        }
        const std::vector<TTarget> targets = session.targetsInFlight();
        if (!targets.empty() && player.chance(3)) {
            const PointerEvent shot = player.aimAt(targets);
            session.press(shot);
            session.release(shot);
        }
        if (player.chance(8)) {
            // Anywhere on or off the field, a press and a release that need not pair up.
            const auto width = std::int64_t{session.field().fieldWidth()};
            const auto height = std::int64_t{session.field().fieldHeight()};
            const PointerEvent event =
                player.pointer(player.between(-20, 20) + (width * player.between(0, 100) / 100),
                               player.between(-20, 20) + (height * player.between(0, 100) / 100));
            if (player.chance(2)) {
                session.press(event);
            } else {
                session.release(event);
            }
        }
        if (player.chance(2500)) {
            session.startNew();
        }
        if (player.chance(1500)) {
            const Size size = sizes.at(
                static_cast<std::size_t>(player.between(0, static_cast<int>(sizes.size()) - 1)));
            session.resize(size.width, size.height);
        }
        if (player.chance(3000)) {
            session.resize(680, 420);
        }
        if (player.chance(400)) {
            const ScrollAxis axis =
                player.chance(2) ? ScrollAxis::horizontal : ScrollAxis::vertical;
            session.scrollTo(axis, player.between(-50, 2000));
        }
        session.tick();
        bytesHeldAtMost = std::max(bytesHeldAtMost, testing::bytesAllocated() - bytesAtStart);
    }

    rules::ClockSeededRandom random;
    Player player{7};
    std::vector<std::string> violations;
    checked::CheckedSession session{
        random, [this](const std::string& violation) { violations.push_back(violation); }};
    // The heap as the session started: nothing in flight, and texts short enough to need no
    // heap of their own, as they stay through this run.
    std::ptrdiff_t bytesAtStart = testing::bytesAllocated();
    std::ptrdiff_t bytesHeldAtMost = 0;
};

TEST_F(SoakTest, AnHourOfPlayKeepsEveryRuleAndGivesTheTargetsMemoryBack) {
    for (int tick = 0; tick < ticksInAnHour && violations.empty(); ++tick) {
        playOneTick();
    }
    ASSERT_EQ(violations, std::vector<std::string>{});
    ASSERT_GT(bytesHeldAtMost, 0);

    // At the design size every target still in flight reaches the right edge and is dropped.
    session.resize(680, 420);
    for (int tick = 0; tick < 100'000 && session.field().elements().targetCount() > 0; ++tick) {
        session.tick();
    }
    EXPECT_EQ(violations, std::vector<std::string>{});
    EXPECT_EQ(session.field().elements().targetCount(), 0U);
    // Both the field and the model give back what they held for targets.
    EXPECT_EQ(testing::bytesAllocated() - bytesAtStart, 0);
}

} // namespace
} // namespace window
