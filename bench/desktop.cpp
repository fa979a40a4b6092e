#include "bench/desktop.h"

#include "bench/child_process.h"
#include "bench/frame_buffer.h"
#include "bench/polling.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

namespace {

constexpr std::chrono::seconds startDeadline{30};
// The game moves its window once it is shown, as the frame fitting places it; a place kept
// this long is the last.
constexpr std::chrono::milliseconds settledFor{300};

} // namespace

Desktop::Desktop()
    : input_(screen_.display())
    , rootColour_(screen_.frame().pixel(0, 0)) {}

void Desktop::show(const std::string& path, std::string_view title, const FirstFrameShown& shown) {
    if (program_ && programPath_ == path && program_->running()) {
        return;
    }
    program_.reset();
    // No session bus: neither program under test then talks to one or launches its own.
    program_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{path},
        environmentWith({"DISPLAY=" + screen_.display(), "XDG_RUNTIME_DIR=" + screen_.folder(),
                         "DBUS_SESSION_BUS_ADDRESS=disabled:", "WAYLAND_DISPLAY",
                         "QT_QPA_PLATFORM"}));
    programPath_ = path;
    const std::optional<unsigned long> window = pollUntil(startDeadline, [&] {
        if (!program_->running()) {
            throw std::runtime_error(path + " ended before it showed a window");
        }
        return input_.findWindow(title);
    });
    if (!window) {
        throw std::runtime_error("no window titled '" + std::string(title) + "' within " +
                                 std::to_string(startDeadline.count()) + " s");
    }
    window_ = *window;
    std::optional<ScreenRect> place;
    Clock::time_point placedAt = Clock::now();
    const auto settledAndShown = [&] {
        const ScreenRect now = client();
        if (now != place) {
            place = now;
            placedAt = Clock::now();
        }
        return Clock::now() - placedAt >= settledFor && shown(frame(), now);
    };
    if (!pollUntil(startDeadline, settledAndShown)) {
        throw std::runtime_error("'" + std::string(title) +
                                 "' showed no first frame in a settled place within " +
                                 std::to_string(startDeadline.count()) + " s");
    }
    // Without a window manager no one else gives the window the keyboard.
    input_.focus(window_);
}

ScreenRect Desktop::client() const {
    const std::optional<ScreenRect> place = input_.placeOf(window_);
    if (!place) {
        throw std::runtime_error("the window under test has gone");
    }
    return *place;
}

} // namespace bench
