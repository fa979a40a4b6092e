#include "rules/game.h"

#include "rules/colour.h"
#include "rules/field_operations.h"
#include "rules/score_texts.h"
#include "rules/target.h"
#include "rules/wrapping.h"

#include <array>
#include <cstdint>

namespace rules {

namespace {
// Below 255, not 256: a channel is never at full intensity, in a target or in the field.
constexpr std::int32_t channelBound = 255;
} // namespace

void Game::FormCreate() {
    random_.seedFromClock();
    score_ = Score{};
    showAllCounts();
}

void Game::newClick() {
    score_ = Score{};
    showAllCounts();
}

void Game::showAllCounts() {
    field_.setLabelText(ScoreLabel::hits, hitsText(score_.hitcount));
    field_.setLabelText(ScoreLabel::targets, targetsText(score_.targetcount));
    field_.setLabelText(ScoreLabel::misses, missesText(score_.misscount));
}

Colour Game::drawColour() {
    // Blue is drawn first, then green, then red: the draws' order is part of the game, so
    // that the same seed always gives the same colours.
    const auto blue = static_cast<std::uint8_t>(random_.drawBelow(channelBound));
    const auto green = static_cast<std::uint8_t>(random_.drawBelow(channelBound));
    const auto red = static_cast<std::uint8_t>(random_.drawBelow(channelBound));
    return Colour::fromRgb(red, green, blue);
}

TTarget Game::drawTarget() {
    TTarget target;
    target.colour = drawColour();
    target.left = random_.drawBelow(field_.fieldWidth() / 2);
    // One below the drawn row: no target touches the top edge, and none reaches past the
    // bottom one.
    target.top =
        wrappingAdd(random_.drawBelow(wrappingAdd(field_.fieldHeight(), -TTarget::height)), 1);
    return target;
}

void Game::pullClick() {
    // The hits text is written again with its count unchanged: the command has always begun
    // so, and the window repaints nothing for a text that reads the same.
    field_.setLabelText(ScoreLabel::hits, hitsText(score_.hitcount));
    // All draws are taken before anything lands on the field, and room is made first, so
    // a failure part-way leaves the field and the counts as they were.
    field_.reserveTargets(targetsPerVolley);
    std::array<TTarget, targetsPerVolley> volley{};
    for (TTarget& target : volley) {
        target = drawTarget();
    }
    // The text goes first: once it is shown, nothing left can fail.
    const std::int32_t targetcount = wrappingAdd(score_.targetcount, targetsPerVolley);
    field_.setLabelText(ScoreLabel::targets, targetsText(targetcount));
    for (const TTarget& target : volley) {
        field_.addTarget(target);
    }
    score_.targetcount = targetcount;
}

void Game::movetimerTimer() {
    field_.visitTargetsNewestFirst([this](TTarget& target) {
        target.left = wrappingAdd(target.left, stepPerTick);
        if (target.left <= field_.fieldWidth()) {
            return Visit::keep;
        }
        // The text is made first: if that fails, the target stays and so does its count.
        const std::int32_t targetcount = wrappingAdd(score_.targetcount, -1);
        field_.setLabelText(ScoreLabel::targets, targetsText(targetcount));
        score_.targetcount = targetcount;
        return Visit::remove;
    });
}

void Game::vanilla(TargetId target) {
    // The counts change only once both texts are shown, so a failure leaves the shot unscored.
    const std::int32_t hitcount = wrappingAdd(score_.hitcount, 1);
    const std::int32_t targetcount = wrappingAdd(score_.targetcount, -1);
    field_.setLabelText(ScoreLabel::hits, hitsText(hitcount));
    try {
        field_.setLabelText(ScoreLabel::targets, targetsText(targetcount));
    } catch (...) {
        field_.setLabelText(ScoreLabel::hits, hitsText(score_.hitcount));
        throw;
    }
    score_.hitcount = hitcount;
    score_.targetcount = targetcount;
    field_.removeTarget(target);
    field_.setBackground(drawColour());
}

void Game::FormClick() {
    const std::int32_t misscount = wrappingAdd(score_.misscount, 1);
    field_.setLabelText(ScoreLabel::misses, missesText(misscount));
    score_.misscount = misscount;
}

} // namespace rules
