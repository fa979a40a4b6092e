#pragma once

#include "rules/game.h"
#include "rules/random_source.h"
#include "window/field.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace bench {

// The rules on the real field, filled with `count` targets by real volleys.
struct FilledField {
    FilledField(std::int64_t count, std::int32_t width, std::int32_t height)
        : field([](std::string_view text) {
            return window::TextSize{static_cast<std::int32_t>(6 * text.size()), 13};
        }) {
        random.seed(12345);
        field.placeLabel(rules::ScoreLabel::hits, 8, 24, "hits");
        field.placeLabel(rules::ScoreLabel::targets, 8, 8, "targets");
        field.placeLabel(rules::ScoreLabel::misses, 8, 40, "misses");
        field.setScrollBarThickness(16);
        field.resize(width, height);
        field.layOutScrollBars();
        for (std::int64_t launched = 0; launched < count;
             launched += rules::Game::targetsPerVolley) {
            game.pullClick();
        }
        field.layOutScrollBars();
    }

    window::Field field;
    rules::ClockSeededRandom random;
    rules::Game game{field, random};
};

} // namespace bench
