#pragma once

#include "bench/child_process.h"
#include "bench/frame_buffer.h"
#include "bench/virtual_screen.h"
#include "bench/x_input.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace bench {

// Whether a program's first frame shows in its window's inside.
using FirstFrameShown = std::function<bool(const FrameBuffer&, ScreenRect client)>;

// A private X server, the connection that plays the player's part on it, and one program
// under test at a time.
class Desktop {
public:
    Desktop();

    [[nodiscard]] const FrameBuffer& frame() const { return screen_.frame(); }
    [[nodiscard]] const XInput& input() const { return input_; }
    // What the screen shows where no window is.
    [[nodiscard]] Rgb rootColour() const { return rootColour_; }

    // Starts the program at `path` unless it runs already, ending the one before, and waits
    // until its window titled `title` is mapped, stays in one place and shows its first frame.
    void show(const std::string& path, std::string_view title, const FirstFrameShown& shown);
    // The inside of the program's window on the screen, where it is now.
    [[nodiscard]] ScreenRect client() const;
    [[nodiscard]] unsigned long window() const { return window_; }

private:
    VirtualScreen screen_;
    XInput input_;
    Rgb rootColour_;
    std::string programPath_;
    std::unique_ptr<ChildProcess> program_;
    unsigned long window_ = 0;
};

} // namespace bench
