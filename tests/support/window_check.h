#pragma once

#include "window/tair.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QScrollBar;

namespace window::check {

// One thing the player or the platform does to the window, in window coordinates.
struct Step {
    enum class Kind : std::uint8_t {
        pullKey,
        newKey,
        pullMenu,
        newMenu,
        tick,
        press,
        release,
        doubleClick,
        move,
        resize,
        // The player lets go of the mouse, gives the window back its first size, lets every
        // target fly out and chooses new; then the window's memory must be back where it was.
        rest,
    };
    Kind kind = Kind::tick;
    Qt::MouseButton button = Qt::NoButton;
    QPoint at;
    QSize size;
    int repeat = 1;

    friend bool operator==(const Step&, const Step&) = default;
};

// A run as one line, "dpi 120: pull; tick*3; press L 40,50", short enough for a table row.
struct Sequence {
    int dotsPerInch = 96;
    std::uint64_t drawSeed = 1;
    std::vector<Step> steps;
};
std::string format(const Sequence& run);
std::optional<Sequence> parseSequence(std::string_view text);

// The real window off screen beside a Qt-free session of the same game, fed with what Qt
// delivers to the window. After every step the screen's pixels, the scroll bars, the
// accessible texts and the events told about them are compared with that session.
class WindowCheck {
public:
    WindowCheck(int dotsPerInch, std::uint64_t drawSeed);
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
