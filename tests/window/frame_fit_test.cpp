#include "window/frame_fit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Found by GoogleTest for its messages, beside the type: by argument-dependent lookup, which
// passes over an anonymous namespace.
// NOLINTNEXTLINE(misc-use-anonymous-namespace)
static void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x "
         << rect.height() << ")";
}

namespace window {
namespace {

using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::IsEmpty;
using Stage = FrameFit::Stage;

const QSize outer(696, 480);
const QRect screen(0, 0, 1280, 1024);
// Where a centred 696 x 480 frame stands on that screen.
const QPoint centred(292, 272);
const QMargins openboxFrame(1, 24, 1, 1);
// The client area inside a centred frame of that kind.
const QRect fittedInFrame(centred + QPoint(1, 24), QSize(694, 455));

// A window manager of a given habit, and the window it manages.
class FakeWindowManager final : public FramedWindow {
public:
    std::optional<QMargins> frame = openboxFrame; // empty: not framed yet
    QRect client{100, 100, 696, 480};
    bool running = true;
    bool sized = false;
    // What the window manager makes of a request; applies it as asked unless replaced.
    std::function<QRect(const QRect&)> answer = [](const QRect& asked) { return asked; };
    std::vector<QRect> requests;

    [[nodiscard]] std::optional<FrameReading> reading() const override {
        if (!frame) {
            return std::nullopt;
        }
        return FrameReading{*frame, client};
    }
    [[nodiscard]] bool answersRequests() const override { return running; }
    [[nodiscard]] bool sizedByWindowManager() const override { return sized; }
    void request(const QRect& asked) override {
        requests.push_back(asked);
        client = running ? answer(asked) : asked;
    }
};

class FrameFitTest : public ::testing::Test {
protected:
    FakeWindowManager manager;
    FrameFit fit{manager, outer, screen};
};

TEST_F(FrameFitTest, WithoutAWindowManagerTheWindowIsItsOwnFrameFittedAtOnce) {
    manager.running = false;
    manager.frame = QMargins();
    fit.shown();
    EXPECT_THAT(manager.requests, ElementsAre(QRect(centred, outer)));
    EXPECT_EQ(fit.stage(), Stage::done);
    // Later moves are the player's.
    manager.client.moveTo(10, 10);
    fit.answered();
    fit.frameChanged();
    EXPECT_EQ(manager.requests.size(), 1U);
}

TEST_F(FrameFitTest, AWindowManagerThatAppliesTheRequestIsAskedOnce) {
    fit.shown();
    EXPECT_THAT(manager.requests, ElementsAre(fittedInFrame));
    EXPECT_EQ(fit.stage(), Stage::waitingForAnswer);
    fit.answered();
    EXPECT_EQ(fit.stage(), Stage::done);
    // The player moves and resizes the window: nothing is undone.
    manager.client = QRect(5, 5, 300, 200);
    fit.answered();
    fit.frameChanged();
    fit.answerOverdue();
    EXPECT_EQ(manager.requests.size(), 1U);
}

TEST_F(FrameFitTest, APlaceTakenForTheFramesIsCorrectedOnce) {
    // The window manager puts the frame, not the client, where the client was asked to be.
    manager.answer = [](const QRect& asked) {
        return asked.translated(openboxFrame.left(), openboxFrame.top());
    };
    fit.shown();
    fit.answered();
    fit.answered();
    ASSERT_EQ(manager.requests.size(), 2U);
    EXPECT_EQ(manager.requests[1], fittedInFrame.translated(-1, -24));
    EXPECT_EQ(manager.client, fittedInFrame);
    EXPECT_EQ(fit.stage(), Stage::done);
}

TEST_F(FrameFitTest, AFrameThatComesLateIsWaitedForWithoutAsking) {
    manager.frame.reset();
    fit.shown();
    EXPECT_THAT(manager.requests, IsEmpty());
    EXPECT_EQ(fit.stage(), Stage::waitingForFrame);
    fit.answered();
    EXPECT_THAT(manager.requests, IsEmpty());
    manager.frame = openboxFrame;
    fit.frameChanged();
    EXPECT_THAT(manager.requests, ElementsAre(fittedInFrame));
}

TEST_F(FrameFitTest, ASizeTheWindowManagerKeepsIsLeftAlone) {
    // A tiling window manager: every window gets its tile.
    const QRect tile(1, 24, 638, 999);
    manager.answer = [tile](const QRect& /*asked*/) { return tile; };
    fit.shown();
    fit.answered();
    fit.answered();
    EXPECT_EQ(fit.stage(), Stage::waitingForAnswer);
    fit.answerOverdue();
    EXPECT_EQ(fit.stage(), Stage::done);
    fit.answered();
    fit.frameChanged();
    EXPECT_EQ(manager.requests.size(), 1U);
    EXPECT_EQ(manager.client, tile);
}

TEST_F(FrameFitTest, AWindowStartedMaximisedStaysSo) {
    manager.sized = true;
    fit.shown();
    EXPECT_THAT(manager.requests, IsEmpty());
    EXPECT_EQ(fit.stage(), Stage::done);
}

TEST_F(FrameFitTest, AWindowManagerThatStartsLaterFramesAWindowFittedWithoutOne) {
    manager.running = false;
    manager.frame = QMargins();
    fit.shown();
    ASSERT_EQ(fit.stage(), Stage::done);
    manager.running = true;
    manager.frame = openboxFrame;
    manager.client.translate(1, 24);
    fit.frameChanged();
    fit.answered();
    EXPECT_THAT(manager.requests, ElementsAre(QRect(centred, outer), fittedInFrame));
    EXPECT_EQ(fit.stage(), Stage::done);
    // A frame that changes after that, with a new theme say, is the window manager's affair.
    manager.frame = QMargins(4, 30, 4, 4);
    fit.frameChanged();
    EXPECT_EQ(manager.requests.size(), 2U);
}

TEST_F(FrameFitTest, APlaceThatNeverComesRightEndsTheAsking) {
    // It applies the size, but places every window where it likes.
    manager.answer = [](const QRect& asked) { return QRect(QPoint(50, 50), asked.size()); };
    fit.shown();
    for (int i = 0; i < 10; ++i) {
        fit.answered();
    }
    EXPECT_EQ(manager.requests.size(), static_cast<std::size_t>(FrameFit::requestLimit));
    EXPECT_EQ(fit.stage(), Stage::done);
}

TEST_F(FrameFitTest, AnAnswerToAnOlderRequestIsNotTakenForTheAnswer) {
    QRect applied;
    manager.answer = [&applied](const QRect& asked) {
        applied = asked;
        return QRect(100, 100, 696, 480); // the window manager has not got to it yet
    };
    fit.shown();
    fit.answered();
    EXPECT_EQ(fit.stage(), Stage::waitingForAnswer);
    manager.client = applied;
    fit.answered();
    EXPECT_EQ(fit.stage(), Stage::done);
    EXPECT_EQ(manager.requests.size(), 1U);
}

struct MoveCase {
    const char* name;
    // The client area when the fit asks.
    QRect before;
};

void PrintTo(const MoveCase& row, std::ostream* out) {
    *out << row.name;
}

// Where the player drags the window while the fit waits, keeping its size.
const QPoint playersPlace(700, 500);

class FrameFitPlayersMoveTest : public FrameFitTest,
                                public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FrameFitPlayersMoveTest, AMoveWhileTheAnswerIsAwaitedIsKeptAndOnlyTheSizeFitted) {
    manager.client = GetParam().before;
    // The window manager is yet to get to the request.
    manager.answer = [this](const QRect& /*asked*/) { return manager.client; };
    fit.shown();
    ASSERT_THAT(manager.requests, ElementsAre(fittedInFrame));

    // The player drags the window (or the window manager moves it on the player's behalf).
    manager.client.moveTo(playersPlace);
    fit.answered();
    EXPECT_THAT(manager.requests, ElementsAre(fittedInFrame));
    EXPECT_EQ(fit.stage(), Stage::waitingForAnswer);

    // Then the window manager applies the request, and every request after it.
    manager.client = fittedInFrame;
    manager.answer = [](const QRect& asked) { return asked; };
    fit.answered();
    fit.answered();
    EXPECT_THAT(manager.requests,
                ElementsAre(fittedInFrame, QRect(playersPlace, fittedInFrame.size())));
    EXPECT_THAT(manager.client, Eq(QRect(playersPlace, fittedInFrame.size())));
    EXPECT_EQ(fit.stage(), Stage::done);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, FrameFitPlayersMoveTest,
    ::testing::Values(MoveCase{"SizeAlreadyFitted", QRect({100, 100}, fittedInFrame.size())},
                      MoveCase{"SizeStillToFit", QRect(100, 100, 696, 480)}),
    [](const ::testing::TestParamInfo<MoveCase>& row) { return std::string(row.param.name); });

TEST(FrameFitWithoutPlacing, OnlyTheSizeIsFittedWhereTheCompositorPlacesWindows) {
    FakeWindowManager compositor;
    compositor.running = false;
    compositor.frame = QMargins(3, 30, 3, 3);
    compositor.client = QRect(0, 0, 696, 480);
    FrameFit fit(compositor, outer, std::nullopt);
    fit.shown();
    EXPECT_THAT(compositor.requests, ElementsAre(QRect(0, 0, 690, 447)));
    EXPECT_EQ(fit.stage(), Stage::done);
}

struct FrameCase {
    const char* name;
    // The property's values as the window manager sets them: left, right, top, bottom.
    std::array<std::uint32_t, 4> extents;
    bool plausible;
};

void PrintTo(const FrameCase& row, std::ostream* out) {
    *out << row.name;
}

class PlausibleFrameTest : public ::testing::TestWithParam<FrameCase> {};

// Qt reads the four 32-bit values of _NET_FRAME_EXTENTS into the margins' ints as they are.
TEST_P(PlausibleFrameTest, IsOneThatLeavesRoomForTheWindowOnTheScreen) {
    const auto& [left, right, top, bottom] = GetParam().extents;
    const QMargins asQtReadsThem(static_cast<int>(left), static_cast<int>(top),
                                 static_cast<int>(right), static_cast<int>(bottom));
    EXPECT_EQ(isPlausibleFrame(asQtReadsThem, screen.size()), GetParam().plausible);
}

constexpr std::uint32_t mostUnsigned = 4'294'967'295U;

INSTANTIATE_TEST_SUITE_P(
    Extents, PlausibleFrameTest,
    ::testing::Values(
        // xprop's _NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5 for the game under openbox.
        FrameCase{"openbox", {1, 1, 20, 5}, true},
        // No window manager, or one that draws no frame.
        FrameCase{"no frame", {0, 0, 0, 0}, true},
        FrameCase{"a pixel left across", {639, 640, 0, 0}, true},
        FrameCase{"a pixel left down", {0, 0, 1000, 23}, true},
        // What a buggy window manager may set: none of it is a frame.
        FrameCase{"as wide as the screen", {640, 640, 0, 0}, false},
        FrameCase{"as tall as the screen", {0, 0, 1000, 24}, false},
        FrameCase{"a hundred thousand each", {100'000, 100'000, 100'000, 100'000}, false},
        FrameCase{"the most int each",
                  {2'147'483'647, 2'147'483'647, 2'147'483'647, 2'147'483'647},
                  false},
        FrameCase{"past int", {0, 0, 2'147'483'648U, 0}, false},
        FrameCase{"the most unsigned each",
                  {mostUnsigned, mostUnsigned, mostUnsigned, mostUnsigned},
                  false},
        // Summed as ints, the two sides would come to 1.
        FrameCase{"sides that wrap around", {mostUnsigned, 2, 0, 0}, false}),
    [](const ::testing::TestParamInfo<FrameCase>& row) {
        std::string name = row.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
} // namespace window
