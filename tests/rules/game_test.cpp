#include "rules/colour.h"
#include "rules/field_operations.h"
#include "rules/game.h"
#include "rules/score_texts.h"
#include "rules/target.h"
#include "tests/support/fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rules {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FakeField;
using testing::ScriptedRandom;

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { game.FormCreate(); }

    void pullWithDraws(const std::vector<std::int32_t>& draws) {
        random.script.assign(draws.begin(), draws.end());
        game.pullClick();
    }
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) {
            game.movetimerTimer();
        }
    }
    [[nodiscard]] std::vector<std::string> textsWritten() const {
        std::vector<std::string> result;
        result.reserve(field.writes.size());
        for (const auto& write : field.writes) {
            result.push_back(write.second);
        }
        return result;
    }

    FakeField field;
    ScriptedRandom random;
    Game game{field, random};
};

TEST_F(GameTest, StartSeedsOnceAndShowsZeroCountsInOrder) {
    EXPECT_EQ(random.seedings, 1);
    EXPECT_THAT(field.writes,
                ElementsAre(std::pair{ScoreLabel::hits, std::string("hits = 0")},
                            std::pair{ScoreLabel::targets, std::string("targets = 0")},
                            std::pair{ScoreLabel::misses, std::string("misses = 0")}));
}

TEST_F(GameTest, NewResetsCountsButLeavesTargetsColourAndRandomSource) {
    pullWithDraws({});
    game.vanilla(field.targets.front().first);
    game.FormClick();
    const Colour recoloured = field.background;
    const auto flying = field.targets;
    const auto drawsBefore = random.bounds.size();
    field.writes.clear();

    game.newClick();

    EXPECT_THAT(textsWritten(), ElementsAre("hits = 0", "targets = 0", "misses = 0"));
    EXPECT_EQ(field.targets, flying);
    EXPECT_EQ(field.background, recoloured);
    EXPECT_EQ(random.bounds.size(), drawsBefore);
    EXPECT_EQ(random.seedings, 1);

    game.FormClick();
    EXPECT_EQ(field.text(ScoreLabel::misses), "misses = 1");
}

TEST_F(GameTest, VolleyDrawsBlueGreenRedLeftTopForEachTargetInTurn) {
    field.width = 101;
    field.height = 57;
    std::vector<std::int32_t> draws;
    for (std::int32_t i = 0; i < 5; ++i) {
        draws.insert(draws.end(), {10 + i, 20 + i, 30 + i, 40 + i, i});
    }
    pullWithDraws(draws);

    std::vector<std::int32_t> expectedBounds;
    for (int i = 0; i < 5; ++i) {
        expectedBounds.insert(expectedBounds.end(), {255, 255, 255, 50, 47});
    }
    EXPECT_THAT(random.bounds, ElementsAreArray(expectedBounds));
    ASSERT_EQ(field.targets.size(), 5U);
    for (std::int32_t i = 0; i < 5; ++i) {
        const TTarget& target = field.targets[static_cast<std::size_t>(i)].second;
        EXPECT_EQ(target.colour, Colour::fromRgb(static_cast<std::uint8_t>(30 + i),
                                                 static_cast<std::uint8_t>(20 + i),
                                                 static_cast<std::uint8_t>(10 + i)));
        EXPECT_EQ(target.left, 40 + i);
        EXPECT_EQ(target.top, i + 1);
    }
    EXPECT_GE(field.reserved, 5U);
}

TEST(ColourTest, PacksRedLowAndBlueHigh) {
    EXPECT_EQ(Colour::fromRgb(0x12, 0x34, 0x56).packedRgb(), 0x563412U);
    EXPECT_FALSE(Colour::fromRgb(254, 254, 254).isSystem());
    EXPECT_TRUE(clBtnFace.isSystem());
    EXPECT_NE(clBtnFace, clWindowText);
}

TEST_F(GameTest, VolleyRewritesHitsUnchangedAndAddsFiveHoweverManyFly) {
    pullWithDraws({});
    game.vanilla(field.targets.back().first);
    for (int volley = 0; volley < 3; ++volley) {
        field.writes.clear();
        pullWithDraws({});
        EXPECT_THAT(textsWritten(),
                    ElementsAre("hits = 1", "targets = " + std::to_string(4 + (5 * (volley + 1)))));
    }
    EXPECT_EQ(field.targets.size(), 19U);
}

TEST_F(GameTest, VolleyReadsTheFieldSizeAfreshEachTime) {
    field.width = 40;
    field.height = 30;
    pullWithDraws({});
    field.width = 9;
    field.height = 15;
    random.bounds.clear();
    pullWithDraws({});
    EXPECT_THAT(std::vector(random.bounds.begin(), random.bounds.begin() + 5),
                ElementsAre(255, 255, 255, 4, 5));
}

struct TinyField {
    std::int32_t width;
    std::int32_t height;
    std::int32_t leftBound;
    std::int32_t topBound;
};

class TinyFieldTest : public GameTest, public ::testing::WithParamInterface<TinyField> {};

TEST_P(TinyFieldTest, TargetsStartAtTheCornerAndStillFly) {
    const TinyField& tiny = GetParam();
    field.width = tiny.width;
    field.height = tiny.height;
    pullWithDraws({});
    EXPECT_EQ(random.bounds[3], tiny.leftBound);
    EXPECT_EQ(random.bounds[4], tiny.topBound);
    for (const auto& [id, target] : field.targets) {
        EXPECT_EQ(target.left, 0);
        EXPECT_EQ(target.top, 1);
    }
    // Every target leaves the field, however small, and is counted down once.
    tick(1 + (tiny.width / 5));
    EXPECT_TRUE(field.targets.empty());
    EXPECT_EQ(field.text(ScoreLabel::targets), "targets = 0");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TinyFieldTest,
                         ::testing::Values(TinyField{0, 10, 0, 0}, TinyField{1, 11, 0, 1},
                                           TinyField{2, 10, 1, 0}, TinyField{3, 11, 1, 1},
                                           TinyField{3, 9, 1, -1}, TinyField{0, 0, 0, -10}));

struct Flight {
    std::int32_t width;
    std::int32_t left;
};

class DropTickTest : public GameTest, public ::testing::WithParamInterface<Flight> {};

TEST_P(DropTickTest, TargetLeavesOnTickWidthMinusLeftDivFivePlusOne) {
    const auto [width, left] = GetParam();
    field.width = width;
    std::vector<std::int32_t> draws;
    for (int i = 0; i < 5; ++i) {
        draws.insert(draws.end(), {0, 0, 0, left, 0});
    }
    pullWithDraws(draws);
    const std::int32_t dropTick = ((width - left) / 5) + 1;
    for (std::int32_t n = 1; n < dropTick; ++n) {
        tick();
        ASSERT_EQ(field.targets.size(), 5U) << "dropped early, on tick " << n;
        EXPECT_EQ(field.targets.front().second.left, left + (5 * n));
    }
    tick();
    EXPECT_TRUE(field.targets.empty());
    EXPECT_EQ(field.text(ScoreLabel::targets), "targets = 0");
}

// Includes a target whose left lands exactly on the width, which stays one more tick.
INSTANTIATE_TEST_SUITE_P(Places, DropTickTest,
                         ::testing::Values(Flight{696, 0}, Flight{696, 347}, Flight{100, 0},
                                           Flight{100, 45}, Flight{101, 49}, Flight{20, 5},
                                           Flight{9, 4}));

TEST_F(GameTest, SeveralDropsInOneTickRewriteTheTextOnceEach) {
    field.width = 10;
    pullWithDraws({});
    field.writes.clear();
    tick(2);
    tick(1);
    EXPECT_THAT(textsWritten(), ElementsAre("targets = 4", "targets = 3", "targets = 2",
                                            "targets = 1", "targets = 0"));
    EXPECT_TRUE(field.targets.empty());
}

TEST_F(GameTest, NarrowingTheFieldDropsAtTheNextTick) {
    field.width = 400;
    pullWithDraws(
        {0, 0, 0, 10, 0, 0, 0, 0, 150, 0, 0, 0, 0, 199, 0, 0, 0, 0, 20, 0, 0, 0, 0, 60, 0});
    tick();
    field.width = 100;
    tick();
    ASSERT_EQ(field.targets.size(), 3U);
    EXPECT_EQ(field.targets[0].second.left, 20);
    EXPECT_EQ(field.targets[1].second.left, 30);
    EXPECT_EQ(field.targets[2].second.left, 70);
    EXPECT_EQ(field.text(ScoreLabel::targets), "targets = 3");
}

TEST_F(GameTest, TickWithNothingInFlightWritesNothing) {
    field.writes.clear();
    tick(3);
    EXPECT_TRUE(field.writes.empty());
}

TEST_F(GameTest, TargetsFlyLevel) {
    pullWithDraws({0, 0, 0, 0, 33});
    tick(7);
    EXPECT_EQ(field.targets.front().second.top, 34);
    EXPECT_EQ(field.targets.front().second.left, 35);
}

TEST_F(GameTest, HitCountsRemovesThatTargetAndRecolours) {
    pullWithDraws({});
    const TargetId third = field.targets[2].first;
    field.writes.clear();
    random.bounds.clear();
    random.script = {7, 254, 0};

    game.vanilla(third);

    EXPECT_THAT(textsWritten(), ElementsAre("hits = 1", "targets = 4"));
    EXPECT_EQ(field.targets.size(), 4U);
    for (const auto& entry : field.targets) {
        EXPECT_NE(entry.first, third);
    }
    EXPECT_THAT(random.bounds, ElementsAre(255, 255, 255));
    EXPECT_EQ(field.background, Colour::fromRgb(0, 254, 7));
}

TEST_F(GameTest, HitsAfterNewDriveTheTargetCountNegative) {
    pullWithDraws({});
    game.newClick();
    for (int i = 0; i < 3; ++i) {
        game.vanilla(field.targets.front().first);
    }
    EXPECT_EQ(field.text(ScoreLabel::targets), "targets = -3");
    EXPECT_EQ(field.text(ScoreLabel::hits), "hits = 3");
    // The two left over still leave the field and are counted down as well.
    field.width = 0;
    tick();
    EXPECT_EQ(field.text(ScoreLabel::targets), "targets = -5");
}

TEST_F(GameTest, MissCountsOnlyMisses) {
    pullWithDraws({});
    const auto flying = field.targets;
    field.writes.clear();
    random.bounds.clear();
    game.FormClick();
    game.FormClick();
    EXPECT_THAT(field.writes,
                ElementsAre(std::pair{ScoreLabel::misses, std::string("misses = 1")},
                            std::pair{ScoreLabel::misses, std::string("misses = 2")}));
    EXPECT_EQ(field.background, clBtnFace);
    EXPECT_EQ(field.targets, flying);
    EXPECT_TRUE(random.bounds.empty());
    EXPECT_EQ(game.score().hitcount, 0);
    EXPECT_EQ(game.score().targetcount, 5);
}

struct FailedWrite {
    const char* name;
    int writesBeforeFailure;
    void (*operation)(Game&, FakeField&);
};

void PrintTo(const FailedWrite& failed, std::ostream* out) {
    *out << failed.name;
}

class FailedWriteTest : public GameTest, public ::testing::WithParamInterface<FailedWrite> {};

// Whatever write fails, every text still shows its count and the targets count still
// matches the targets on the field.
TEST_P(FailedWriteTest, LeavesTextsAndCountsInStep) {
    field.width = 100;
    pullWithDraws({0, 0, 0, 96, 0});
    field.writesBeforeFailure = GetParam().writesBeforeFailure;
    EXPECT_THROW(GetParam().operation(game, field), std::runtime_error);

    EXPECT_EQ(field.text(ScoreLabel::hits), hitsText(game.score().hitcount));
    EXPECT_EQ(field.text(ScoreLabel::targets), targetsText(game.score().targetcount));
    EXPECT_EQ(field.text(ScoreLabel::misses), missesText(game.score().misscount));
    EXPECT_EQ(static_cast<std::size_t>(game.score().targetcount), field.targets.size());
}

INSTANTIATE_TEST_SUITE_P(
    Writes, FailedWriteTest,
    ::testing::Values(
        FailedWrite{"pull, hits", 0, [](Game& game, FakeField&) { game.pullClick(); }},
        FailedWrite{"pull, targets", 1, [](Game& game, FakeField&) { game.pullClick(); }},
        FailedWrite{"tick drop", 0, [](Game& game, FakeField&) { game.movetimerTimer(); }},
        FailedWrite{"hit, hits", 0,
                    [](Game& game, FakeField& field) { game.vanilla(field.targets.back().first); }},
        FailedWrite{"hit, targets", 1,
                    [](Game& game, FakeField& field) { game.vanilla(field.targets.back().first); }},
        FailedWrite{"miss", 0, [](Game& game, FakeField&) { game.FormClick(); }}));

struct OrderCase {
    const char* name;
    std::int32_t fieldWidth;
    // The volley in flight before the operation; its targets are 1 to 5 in launch order.
    std::vector<std::int32_t> volleyDraws;
    void (*operation)(Game&, ScriptedRandom&);
    std::vector<std::string> expected;
};

void PrintTo(const OrderCase& orderCase, std::ostream* out) {
    *out << orderCase.name;
}

class OperationOrderTest : public GameTest, public ::testing::WithParamInterface<OrderCase> {};

// Each operation changes the field in the order in which a failure part-way does no harm.
TEST_P(OperationOrderTest, ChangesTheFieldInItsOrder) {
    const OrderCase& row = GetParam();
    field.width = row.fieldWidth;
    pullWithDraws(row.volleyDraws);
    field.operations.clear();
    random.operations = &field.operations;
    row.operation(game, random);
    EXPECT_THAT(field.operations, ElementsAreArray(row.expected));
}

std::vector<std::string> concatenated(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A volley on a field 101 x 420: colour, left below 50 and top below 410, five times.
std::vector<std::string> volleyDrawsOn101By420() {
    std::vector<std::string> draws;
    for (int i = 0; i < 5; ++i) {
        draws.insert(draws.end(), {"draw below 255", "draw below 255", "draw below 255",
                                   "draw below 50", "draw below 410"});
    }
    return draws;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, OperationOrderTest,
    ::testing::Values(
        OrderCase{"a hit shows both texts, then removes its target, then recolours",
                  696,
                  {},
                  [](Game& game, ScriptedRandom& random) {
                      random.script = {7, 254, 0};
                      game.vanilla(3);
                  },
                  {"text hits = 1", "text targets = 4", "remove 3", "draw below 255",
                   "draw below 255", "draw below 255", "background 0,254,7"}},
        OrderCase{"a pull makes room and draws everything before its count and its targets",
                  101,
                  {},
                  [](Game& game, ScriptedRandom& random) {
                      for (std::int32_t i = 0; i < 5; ++i) {
                          random.script.insert(random.script.end(), {1, 2, 3, 40 + i, i});
                      }
                      game.pullClick();
                  },
                  concatenated({{"text hits = 0", "reserve 5"},
                                volleyDrawsOn101By420(),
                                {"text targets = 10", "add 6 at 40,1", "add 7 at 41,2",
                                 "add 8 at 42,3", "add 9 at 43,4", "add 10 at 44,5"}})},
        OrderCase{"a drop shows the lowered count before its target leaves, newest first",
                  6,
                  {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0},
                  [](Game& game, ScriptedRandom&) { game.movetimerTimer(); },
                  {"text targets = 4", "drop 4", "text targets = 3", "drop 2"}}));

} // namespace
} // namespace rules
