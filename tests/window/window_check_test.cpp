#include "tests/support/step_chooser.h"
#include "tests/support/step_mix.h"
#include "tests/support/window_check.h"
#include "tests/support/window_steps.h"

#include <QElapsedTimer>
#include <QMessageLogContext>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace window::check {
namespace {

// Runs that once showed a fault of the window, each shrunk to the steps that showed it.
struct Row {
    const char* fault;
    const char* run;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.fault;
}

class WindowCheckRow : public ::testing::TestWithParam<Row> {};

TEST_P(WindowCheckRow, TheWindowShowsWhatTheModelHolds) {
    const auto run = parseSequence(GetParam().run);
    if (!run) {
        ADD_FAILURE() << "the row does not parse";
        return;
    }
    if (const auto verdict = replay(*run)) {
        std::string all;
        for (const std::string& violation : verdict->violations) {
            all += "\n  " + violation;
        }
        FAIL() << "step " << verdict->failedStep + 1 << ": " << all;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WindowCheckRow,
    ::testing::Values(
        Row{"a volley flies out across both bars and back",
            "dpi 96 draws 7: pull; tick*60; resize 300x200; tick*40; new; pull; resize 0x0; "
            "tick*5; resize 2500x1800; tick*3"},
        Row{"a window too small for its field keeps the field at its old size",
            "dpi 96 draws 209424: resize 300x200; resize 30x30; resize 10x25; resize 7x19; resize "
            "300x5; tick"},
        Row{"shots on targets, labels and the field at 144 dpi",
            "dpi 144 draws 3: pull-menu; press L 300,300; release L 300,300; dclick L 12,40; "
            "press R 20,30; release R 20,30; new-menu; tick*4"},
        Row{"six thousand targets flown out leave no memory behind",
            "dpi 96 draws 11: pull*1200; tick*20; rest"},
        Row{"a window that grew, scrolled and shrank with a button held gives its memory back",
            "dpi 120 draws 5: pull*20; resize 2500x1800; tick*30; press L 40,60; resize 200x150; "
            "tick*30; resize 3100x2300; rest"},
        Row{"a press on the field let go over either bar or the corner scores no miss",
            "dpi 96 draws 7: resize 40x60; press L 3,30; release L 32,30; press L 3,30; release L "
            "10,52; press L 3,30; release L 32,52; press L 10,52; release L 3,30; press L 3,30; "
            "release L 5,40"},
        Row{"a field wheeled to its end shifts back and is painted there as targets fly out",
            "dpi 120 draws 869203: fail-draw 3; pull-menu; resize 40x445; pull*2; wheel 17,440 "
            "-2; tick*27"},
        Row{"a shot at the last target whose recolour fails stops the timer, and play goes on",
            "dpi 96 draws 7: pull; press L 271,358; release L 271,358; press L 277,66; release L "
            "277,66; press L 276,31; release L 276,31; press L 45,39; release L 45,39; fail-draw "
            "0; press L 136,29; release L 136,29; tick*3; pull-menu; tick*2; press L 5,200; "
            "release L 5,200"},
        Row{"a first frame that comes after play began still fits the window",
            "dpi 96 draws 217210 late: pull*3; tick*40; press L 300,300; release L 300,300; "
            "resize 500x300; fail-draw 2; pull; first-frame 250; tick*3"},
        Row{"a first frame that a press on the menu bar brings early is fitted then, not "
            "taken for a late one that the player's resize undid",
            "dpi 96 draws 186865 late: resize 13x68; press L 9,11; press L 8,19; resize 636x453; "
            "first-frame 208"},
        Row{"a first frame that a menu command brings early is measured at rest after it",
            "dpi 120 draws 381082 late: resize 25x17; new-menu; rest"}));

std::uint64_t environmentNumber(const char* name, std::uint64_t otherwise) {
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): before any thread
    return value == nullptr || *value == '\0' ? otherwise : std::strtoull(value, nullptr, 10);
}

// Qt warns of every test press outside the window, and the off-screen platform of every
// resize; both are meant.
void quietOutsidePresses(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (message.contains(QStringLiteral("occurs outside target window")) ||
        message.contains(QStringLiteral("does not support propagateSizeHints"))) {
        return;
    }
    std::cerr << qFormatLogMessage(type, context, message).toStdString() << '\n';
}

// Random runs of the real window, each checked step by step against the model. The seed and
// the time come from VELLISK_WINDOW_CHECK_SEED and VELLISK_WINDOW_CHECK_SECONDS.
TEST(WindowCheck, RandomRunsShowWhatTheModelHolds) {
    const QtMessageHandler previous = qInstallMessageHandler(quietOutsidePresses);
    const std::uint64_t seed = environmentNumber(
        "VELLISK_WINDOW_CHECK_SEED",
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const auto seconds = static_cast<double>(environmentNumber("VELLISK_WINDOW_CHECK_SECONDS", 20));
    std::cout << "window check: seed " << seed << ", " << seconds << " s\n";
    StepChooser chooser(seed);
    StepMix mix;
    std::mt19937_64 runs(seed);
    static constexpr std::array<int, 4> resolutions{96, 120, 144, 192};
    QElapsedTimer clock;
    clock.start();
    const auto timeLeft = [&] { return static_cast<double>(clock.elapsed()) < seconds * 1000.0; };
    std::uint64_t steps = 0;
    std::uint64_t windows = 0;
    static constexpr int stepsPerWindow = 150;
    while (timeLeft()) {
        Sequence run;
        run.dotsPerInch = resolutions.at(runs() % resolutions.size());
        run.drawSeed = runs() % 1000000;
        run.lateFirstFrame = chooser.nextRunStartsLate();
        mix.countRun(run.lateFirstFrame);
        // Reserved before the window first measures its heap, which the run's steps are not.
        run.steps.reserve(stepsPerWindow + 1);
        WindowCheck check(run.dotsPerInch, run.drawSeed, run.lateFirstFrame);
        ++windows;
        // Each window's life ends at rest, where its memory is compared with its start; the
        // time is checked after every step, as a step takes far longer under the sanitizers.
        for (int i = 0; i <= stepsPerWindow && timeLeft(); ++i) {
            Step step;
            if (i < stepsPerWindow) {
                step = chooser.next(check);
            } else {
                step.kind = Step::Kind::rest;
            }
            run.steps.push_back(step);
            mix.before(step, check);
            const std::vector<std::string> violations = check.apply(step);
            mix.after(step, check);
            ++steps;
            if (!violations.empty()) {
                std::string all;
                for (const std::string& violation : violations) {
                    all += "\n  " + violation;
                }
                mix.print(std::cout);
                const Sequence shrunk = shrink(run, 60);
                qInstallMessageHandler(previous);
                FAIL() << "seed " << seed << ", step " << run.steps.size() << ":" << all
                       << "\nshrunk to: \"" << format(shrunk) << "\"";
            }
        }
    }
    qInstallMessageHandler(previous);
    const double elapsed = static_cast<double>(clock.elapsed()) / 1000.0;
    std::cout << "window check: " << steps << " steps in " << windows << " windows, "
              << static_cast<double>(steps) / elapsed << " steps/s\n";
    mix.print(std::cout);
}

} // namespace
} // namespace window::check
