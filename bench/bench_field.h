#pragma once

#include "rules/game.h"
#include "rules/random_source.h"
#include "window_core/form_description.h"
#include "window_core/session.h"

#include <cstdint>
#include <string_view>

namespace bench {

// The game's draws, with the two latest kept: the last target of a volley stands at the left
// edge drawn last but one, on the row below the one drawn last.
class RememberingRandom final : public rules::RandomSource {
public:
    void seed(std::uint64_t value) { inner_.seed(value); }
    void seedFromClock() override { inner_.seedFromClock(); }
    std::int32_t drawBelow(std::int32_t bound) override {
        lastButOne_ = last_;
        last_ = inner_.drawBelow(bound);
        return last_;
    }

    // Where the newest target of the latest volley stands.
    [[nodiscard]] std::int32_t newestLeft() const { return lastButOne_; }
    [[nodiscard]] std::int32_t newestTop() const { return last_ + 1; }

private:
    rules::ClockSeededRandom inner_;
    std::int32_t lastButOne_ = 0;
    std::int32_t last_ = 0;
};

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

    RememberingRandom random;
    // Every character 6 pixels wide, every line 13 high, as a small sans font measures them.
    static window::TextSize measure(std::string_view text) {
        return window::TextSize{static_cast<std::int32_t>(6 * text.size()), 13};
    }
    window::Session session{measure, random};
};

} // namespace bench
