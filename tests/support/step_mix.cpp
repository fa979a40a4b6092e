#include "tests/support/step_mix.h"

#include "tests/support/step_chooser.h"
#include "tests/support/window_check.h"
#include "tests/support/window_steps.h"
#include "window_core/field.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace window::check {

namespace {

std::size_t indexOf(Qt::MouseButton button) {
    if (button == Qt::LeftButton) {
        return 0;
    }
    return button == Qt::RightButton ? 1 : 2;
}

bool movesTheMouse(Step::Kind kind) {
    return kind == Step::Kind::wheel || kind == Step::Kind::press ||
           kind == Step::Kind::doubleClick || kind == Step::Kind::release ||
           kind == Step::Kind::move;
}

std::string firstWord(const std::string& text) {
    return text.substr(0, text.find_first_of(" *"));
}

} // namespace

void StepMix::countRun(bool lateFirstFrame) {
    count(lateFirstFrame ? "runs whose first frame came late" : "runs shown at once");
}

void StepMix::before(const Step& step, const WindowCheck& check) {
    const std::string kind = firstWord(format(step));
    counts_["step " + kind] += static_cast<std::uint64_t>(std::max(step.repeat, 1));
    layoutBefore_ = check.model().scrollLayout();
    failedBefore_ = check.failedHandlers();
    const bool bars = layoutBefore_.horizontal.shown || layoutBefore_.vertical.shown;
    switch (step.kind) {
    case Step::Kind::press:
    case Step::Kind::doubleClick:
        pressedOver_.at(indexOf(step.button)) = nameOf(areaAt(check, step.at));
        break;
    case Step::Kind::release:
        if (bars) {
            count(std::string(step.button == Qt::LeftButton ? "left" : "other") + " press on " +
                  pressedOver_.at(indexOf(step.button)) + ", released over " +
                  nameOf(areaAt(check, step.at)) + ", bars showing");
        }
        break;
    case Step::Kind::wheel:
        count(std::string("wheel over ") + nameOf(areaAt(check, step.at)));
        break;
    default:
        break;
    }
    if (check.firstFrameHeld() && step.kind != Step::Kind::firstFrame) {
        count("step " + kind + " before the first frame");
    }
}

void StepMix::after(const Step& step, const WindowCheck& check) {
    const std::string kind = firstWord(format(step));
    if (check.failedHandlers() > failedBefore_) {
        count("failed handler in " + kind);
    }
    const ScrollLayout& now = check.model().scrollLayout();
    const auto follow = [&](const char* bar, const ScrollBarState& then,
                            const ScrollBarState& shown) {
        if (shown.shown && shown.position > then.position && shown.position == shown.maximum()) {
            count(std::string(bar) + " scrolled to its end by " + kind);
        }
        // Not scrolled by the player's wheel or mouse: the range shrank under a bar at its end.
        if (then.shown && then.position > 0 && then.position == then.maximum() &&
            shown.position < then.position && !movesTheMouse(step.kind)) {
            count(std::string("field shifted back from the end of the ") + bar + " by " + kind);
        }
    };
    follow("bottom bar", layoutBefore_.horizontal, now.horizontal);
    follow("right bar", layoutBefore_.vertical, now.vertical);
}

void StepMix::print(std::ostream& out) const {
    out << "window check mix:\n";
    for (const auto& [what, times] : counts_) {
        out << "  " << what << ": " << times << '\n';
    }
}

} // namespace window::check
