#include "tests/support/window_check.h"
#include "window/field_accessible.h"
#include "window_core/field.h"
#include "window_core/stacking_list.h"

#include <QElapsedTimer>
#include <QMessageLogContext>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>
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
            "tick*30; resize 3100x2300; rest"}));

std::uint64_t environmentNumber(const char* name, std::uint64_t otherwise) {
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): before any thread
    return value == nullptr || *value == '\0' ? otherwise : std::strtoull(value, nullptr, 10);
}

// Chooses the next step as a player and a desktop might: mostly ticks and shots, now and then
// a command, a bar, a resize, a press far outside.
class StepChooser {
public:
    explicit StepChooser(std::uint64_t seed)
        : random_(seed) {}

    Step next(const WindowCheck& check) {
        Step step;
        const int roll = below(100);
        if (roll < 30) {
            step.kind = Step::Kind::tick;
            step.repeat = 1 + below(below(4) == 0 ? 40 : 4);
        } else if (roll < 36) {
            step.kind = Step::Kind::pullKey;
        } else if (roll < 39) {
            // A held button cannot also click the menu.
            step.kind =
                check.buttonsHeld() == Qt::NoButton ? Step::Kind::pullMenu : Step::Kind::pullKey;
        } else if (roll < 41) {
            step.kind = Step::Kind::newKey;
        } else if (roll < 42) {
            step.kind =
                check.buttonsHeld() == Qt::NoButton ? Step::Kind::newMenu : Step::Kind::newKey;
        } else if (roll < 46) {
            step.kind = Step::Kind::resize;
            step.size = size();
        } else if (roll < 50) {
            step.kind = Step::Kind::move;
            step.at = point(check);
        } else {
            pointer(check, step);
        }
        return step;
    }

private:
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

    QSize size() {
        switch (below(6)) {
        case 0:
            return {below(60), below(90)};
        case 1:
            return {below(3200), below(2400)};
        default:
            return {300 + below(500), 200 + below(400)};
        }
    }

    static QPoint inside(const QRect& rect, int x, int y) { return rect.topLeft() + QPoint(x, y); }

    // Somewhere worth pressing: a target, its edges, a label, a bar, the corner, the menu
    // bar, the empty field, or outside the window.
    QPoint point(const WindowCheck& check) {
        const QRect canvas = check.canvasInWindow();
        const QRect bottom = check.barInWindow(ScrollAxis::horizontal);
        const QRect right = check.barInWindow(ScrollAxis::vertical);
        const auto within = [this](const QRect& rect) {
            return rect.topLeft() +
                   QPoint(below(std::max(rect.width(), 1)), below(std::max(rect.height(), 1)));
        };
        switch (below(9)) {
        case 0:
        case 1:
        case 2: {
            std::vector<TTarget> targets;
            check.model().elements().forEachTargetOldestFirst(
                [&](const TTarget& t) { targets.push_back(t); });
            if (targets.empty()) {
                break;
            }
            const TTarget& target =
                targets.at(static_cast<std::size_t>(below(static_cast<int>(targets.size()))));
            // The edges too: the right and bottom lines lie outside the target.
            return inside(canvas, target.left - 1 + below(TTarget::width + 2),
                          target.top - 1 + below(TTarget::height + 2));
        }
        case 3: {
            const LabelElement& label =
                check.model().elements().labels().at(static_cast<std::size_t>(below(3)));
            return inside(canvas, label.left + below(std::max(label.width, 1)),
                          label.top + below(std::max(label.height, 1)));
        }
        case 4:
            if (!bottom.isEmpty() || !right.isEmpty()) {
                return within(bottom.isEmpty() || (!right.isEmpty() && below(2) == 0) ? right
                                                                                      : bottom);
            }
            break;
        case 5:
            if (!bottom.isEmpty() && !right.isEmpty()) {
                return {right.left() + below(right.width()), bottom.top() + below(bottom.height())};
            }
            break;
        case 6:
            return within(check.menuItemInWindow(below(2) == 0).adjusted(-10, 0, 30, 0));
        case 7:
            return {below(2) == 0 ? -1 - below(40) : check.window().width() + below(40),
                    below(check.window().height() + 40) - 20};
        default:
            break;
        }
        return within(canvas.isEmpty() ? check.window().rect() : canvas);
    }

    void pointer(const WindowCheck& check, Step& step) {
        static constexpr std::array<Qt::MouseButton, 3> buttons{Qt::LeftButton, Qt::RightButton,
                                                                Qt::MiddleButton};
        const Qt::MouseButtons held = check.buttonsHeld();
        step.at = point(check);
        if (held != Qt::NoButton && below(3) != 0) {
            step.kind = Step::Kind::release;
            for (const Qt::MouseButton button : buttons) {
                if ((held & button) != 0) {
                    step.button = button;
                    break;
                }
            }
            return;
        }
        step.button = buttons.at(static_cast<std::size_t>(below(below(4) == 0 ? 3 : 1)));
        if ((held & step.button) != 0) {
            step.kind = Step::Kind::release;
        } else if (held == Qt::NoButton && below(4) == 0) {
            step.kind = Step::Kind::doubleClick;
        } else {
            step.kind = Step::Kind::press;
        }
    }

    std::mt19937_64 random_;
};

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
        // Reserved before the window first measures its heap, which the run's steps are not.
        run.steps.reserve(stepsPerWindow + 1);
        WindowCheck check(run.dotsPerInch, run.drawSeed);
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
            const std::vector<std::string> violations = check.apply(step);
            ++steps;
            if (!violations.empty()) {
                std::string all;
                for (const std::string& violation : violations) {
                    all += "\n  " + violation;
                }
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
}

} // namespace
} // namespace window::check
