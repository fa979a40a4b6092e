#pragma once

#include "rules/random_source.h"
#include "tests/support/test_field.h"
#include "window_core/form_description.h"
#include "window_core/session.h"

#include <cstdint>

namespace bench {

// The game's own session, its field filled with `count` targets by real volleys, and shots
// scored as the window scores them.
class FilledField final : public window::ShotHandler {
public:
    FilledField(std::int64_t count, std::int32_t width, std::int32_t height) {
        random.seed(12345);
        session.setScrollBarThickness(16);
        session.placeLabels(window::form::designDotsPerInch, window::form::designTextHeight);
        session.resize(width, height);
        for (std::int64_t launched = 0; launched < count;
             launched += rules::Game::targetsPerVolley) {
            session.pull();
        }
    }

    void vanilla(rules::TargetId target, const window::Shot& /*shot*/) override {
        session.hit(target);
    }
    void FormClick() override { session.miss(); }

    [[nodiscard]] const window::Field& field() const { return session.field(); }

    rules::ClockSeededRandom random;
    window::Session session{window::testing::fixedWidthText(), random, *this};
};

} // namespace bench
