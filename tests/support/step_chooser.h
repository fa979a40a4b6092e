#pragma once

#include "tests/support/window_check.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <deque>
#include <optional>
#include <random>

namespace window::check {

// Where a point of the window lies, as the player sees it.
enum class Area : std::uint8_t { field, bottomBar, rightBar, corner, menuBar, outside };
[[nodiscard]] Area areaAt(const WindowCheck& check, QPoint at);
[[nodiscard]] const char* nameOf(Area area);

// Chooses the next step as a player and a desktop might: mostly ticks and shots, now and then
// a command, a bar, a resize, a press far outside; and, planned a few steps ahead, the paths
// that chance alone seldom takes: a press on the field let go over a bar or the corner, a bar
// wheeled to its end before its range shrinks, a handler that fails part way.
class StepChooser {
public:
    explicit StepChooser(std::uint64_t seed)
        : random_(seed) {}

    // Whether the next run starts with its first frame held back.
    bool nextRunStartsLate() { return below(6) == 0; }
    Step next(const WindowCheck& check);

private:
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    QSize size();
    QPoint point(const WindowCheck& check);
    void pointer(const WindowCheck& check, Step& step);
    Step fresh(const WindowCheck& check);

    void planAcrossTheBars(const WindowCheck& check);
    void planScrollToTheEnd(const WindowCheck& check);
    void planFailure(const WindowCheck& check);

    // A point of the canvas where nothing stands, if a few tries find one.
    std::optional<QPoint> emptyFieldPoint(const WindowCheck& check);
    QPoint within(const QRect& rect);

    std::mt19937_64 random_;
    std::deque<Step> planned_;
};

} // namespace window::check
