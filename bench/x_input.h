#pragma once

#include "bench/frame_buffer.h"
#include "bench/polling.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct _XDisplay; // NOLINT(bugprone-reserved-identifier): Xlib's own name for its Display

namespace bench {

// A connection to the X server that finds top-level windows and plays the player's part
// through XTest: moves the pointer, presses and releases the left button, types keys.
class XInput {
public:
    explicit XInput(const std::string& display);

    // The mapped top-level window with this title, if there is one now; Window is an XID.
    [[nodiscard]] std::optional<unsigned long> findWindow(std::string_view title) const;
    // Where the window's inside lies on the screen, if it is still there.
    [[nodiscard]] std::optional<ScreenRect> placeOf(unsigned long window) const;
    void focus(unsigned long window) const;

    // Moves the pointer and waits until the server has done so.
    void movePointer(ScreenPoint point) const;
    // Presses the left button where the pointer is; returns the time just before the request
    // left for the server.
    [[nodiscard]] Clock::time_point press() const;
    void release() const;
    // A press and a release in one, timed as press() is.
    [[nodiscard]] Clock::time_point click() const;
    // Holds Alt while typing the key named, as an accelerator is typed.
    void typeWithAlt(std::string_view keyName) const;

private:
    struct CloseDisplay {
        void operator()(_XDisplay* display) const;
    };
    std::unique_ptr<_XDisplay, CloseDisplay> display_;
};

} // namespace bench
