#pragma once

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
        // `amount` notches of the mouse wheel at `at`, one event each; below 0 towards the end.
        wheel,
        // The random source, the window's and the model's alike, fails on the draw after the
        // next `amount` draws, so that the handler that takes it fails part way.
        failDraw,
        // The platform, after `amount` milliseconds in which the window's own timers run, lets
        // a window that started with its first frame held back paint it.
        firstFrame,
    };
    Kind kind = Kind::tick;
    Qt::MouseButton button = Qt::NoButton;
    QPoint at;
    QSize size;
    int amount = 0;
    int repeat = 1;

    friend bool operator==(const Step&, const Step&) = default;
};

// A run as one line, "dpi 120 draws 5: pull; tick*3; press L 40,50", short enough for a table
// row; "dpi 120 draws 5 late: ..." starts with the first frame held back.
struct Sequence {
    int dotsPerInch = 96;
    std::uint64_t drawSeed = 1;
    bool lateFirstFrame = false;
    std::vector<Step> steps;
};
std::string format(const Step& step);
std::string format(const Sequence& run);
std::optional<Sequence> parseSequence(std::string_view text);

} // namespace window::check
