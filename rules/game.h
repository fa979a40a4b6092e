#pragma once

#include "rules/colour.h"
#include "rules/field_operations.h"
#include "rules/random_source.h"
#include "rules/target.h"

#include <cstdint>

namespace rules {

struct Score {
    std::int32_t hitcount = 0;
    std::int32_t targetcount = 0;
    std::int32_t misscount = 0;
};

// The play rules: each operation is the whole reaction to one event.
class Game {
public:
    static constexpr int targetsPerVolley = 5;
    static constexpr std::int32_t stepPerTick = 5;

    Game(FieldOperations& field, RandomSource& random)
        : field_(field)
        , random_(random) {}

    void FormCreate();
    void newClick();
    void pullClick();
    void movetimerTimer();
    void vanilla(TargetId target);
    void FormClick();

    [[nodiscard]] const Score& score() const { return score_; }

private:
    void showAllCounts();
    Colour drawColour();
    TTarget drawTarget();

    FieldOperations& field_;
    RandomSource& random_;
    Score score_;
};

} // namespace rules
