#include "tests/support/fakes.h"
#include "tests/support/test_field.h"
#include "window_core/form_description.h"
#include "window_core/session.h"

#include <gtest/gtest.h>

#include <vector>

namespace window {
namespace {

// Takes the shots the router hands out, and scores them only when told to.
class ShotLog final : public ShotHandler {
public:
    void vanilla(TargetId target, const Shot& shot) override {
        hits.push_back(target);
        shots.push_back(shot);
        if (session != nullptr) {
            session->hit(target);
        }
    }
    void FormClick() override {
        ++misses;
        if (session != nullptr) {
            session->miss();
        }
    }

    Session* session = nullptr;
    std::vector<TargetId> hits;
    std::vector<Shot> shots;
    int misses = 0;
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::startDesignSession(session);
        for (int i = 0; i < 5; ++i) {
            random.script.insert(random.script.end(), {0, 0, 0, 100 + 40 * i, 99});
        }
        session.pull();
        session.takeChanges();
    }

    rules::testing::ScriptedRandom random;
    ShotLog shots;
    Session session{testing::fixedWidthText(), random, shots};
};

// The window's handlers stand between a press and the rules: what they do not pass on
// scores nothing.
TEST_F(SessionTest, ShotsGoOutToTheirHandlerWhichScoresThem) {
    session.press(PointerEvent{MouseButton::middle, 105, 103, {}});
    session.release(PointerEvent{MouseButton::left, 600, 300, {}});
    ASSERT_EQ(shots.hits.size(), 1U);
    EXPECT_EQ(shots.shots[0].button, MouseButton::middle);
    EXPECT_EQ(shots.shots[0].x, 5);
    EXPECT_EQ(shots.shots[0].y, 3);
    EXPECT_EQ(session.score().hitcount, 0);
    EXPECT_EQ(session.field().elements().targetCount(), 5U);

    shots.session = &session;
    random.script.insert(random.script.end(), {1, 2, 3});
    session.press(PointerEvent{MouseButton::left, 145, 103, {}});
    session.press(PointerEvent{MouseButton::left, 600, 300, {}});
    session.release(PointerEvent{MouseButton::left, 600, 300, {}});
    EXPECT_EQ(session.score().hitcount, 1);
    EXPECT_EQ(session.score().misscount, 1);
    EXPECT_EQ(session.field().elements().targetCount(), 4U);
}

// After every event the bars are laid out once, and what changed waits for the next frame.
TEST_F(SessionTest, EveryEventEndsLaidOutWithItsChangesKept) {
    for (int ticks = 0; ticks < 113; ++ticks) {
        session.tick();
    }
    EXPECT_TRUE(session.field().scrollLayout().horizontal.shown);
    SessionChanges changes = session.takeChanges();
    EXPECT_TRUE(changes.layoutChanged);
    EXPECT_FALSE(changes.dirty.empty());

    changes = session.takeChanges();
    EXPECT_FALSE(changes.layoutChanged);
    EXPECT_TRUE(changes.dirty.empty());
}

} // namespace
} // namespace window
