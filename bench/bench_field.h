#pragma once

#include "rules/game.h"
#include "rules/random_source.h"
#include "window_core/form_description.h"
#include "window_core/session.h"

#include <cstdint>
#include <string_view>

namespace bench {

// The game's own session as the window starts it, at the design resolution, its field filled
// with `count` targets by real volleys.
class FilledField final {
public:
    FilledField(std::int64_t count, std::int32_t width, std::int32_t height) {
        session.start(window::SessionStart{window::form::designDotsPerInch,
                                           window::form::designTextHeight, 16, width, height});
        // After the start, which seeds from the clock, so that every run flies the same volleys.
        random.seed(12345);
        for (std::int64_t launched = 0; launched < count;
             launched += rules::Game::targetsPerVolley) {
            session.pull();
        }
    }

    [[nodiscard]] const window::Field& field() const { return session.field(); }

    rules::ClockSeededRandom random;
    // Every character 6 pixels wide, every line 13 high, as a small sans font measures them.
    static window::TextSize measure(std::string_view text) {
        return window::TextSize{static_cast<std::int32_t>(6 * text.size()), 13};
    }
    window::Session session{measure, random};
};

} // namespace bench
