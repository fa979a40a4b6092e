#pragma once

#include "tests/support/window_steps.h"
#include "window/tair.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QScrollBar;

namespace window::check {

// The real window off screen beside a Qt-free session of the same game, fed with what Qt
// delivers to the window. After every step the screen's pixels, the scroll bars, the
// accessible texts and the events told about them are compared with that session. A window
// started with its first frame late is shown, but the platform tells it that it is exposed only
// at the step `firstFrame`; until then the screen is not compared.
class WindowCheck {
public:
    WindowCheck(int dotsPerInch, std::uint64_t drawSeed, bool lateFirstFrame = false);
    ~WindowCheck();
    WindowCheck(const WindowCheck&) = delete;
    WindowCheck& operator=(const WindowCheck&) = delete;
    WindowCheck(WindowCheck&&) = delete;
    WindowCheck& operator=(WindowCheck&&) = delete;

    // Delivers the step and returns what differs from the model afterwards, empty if nothing.
    std::vector<std::string> apply(const Step& step);

    [[nodiscard]] Tair& window() const;
    [[nodiscard]] const Field& model() const;
    // Where the canvas and the bars stand in the window.
    [[nodiscard]] QRect canvasInWindow() const;
    [[nodiscard]] QRect barInWindow(ScrollAxis axis) const;
    [[nodiscard]] QRect menuItemInWindow(bool pull) const;
    [[nodiscard]] Qt::MouseButtons buttonsHeld() const;
    [[nodiscard]] bool firstFrameHeld() const;
    // The handlers that failed so far, as the model foresaw each.
    [[nodiscard]] int failedHandlers() const;

private:
    class State;
    std::unique_ptr<State> state_;
};

// Replays `run` in a fresh window; the first step that fails and why, or nothing.
struct Verdict {
    std::size_t failedStep = 0;
    std::vector<std::string> violations;
};
std::optional<Verdict> replay(const Sequence& run);

// The shortest run found by cutting steps out of `run` while it still fails.
Sequence shrink(Sequence run, double seconds);

} // namespace window::check
