#pragma once

#include "bench/child_process.h"
#include "bench/frame_buffer.h"

#include <memory>
#include <string>

namespace bench {

// A folder of its own under /tmp, removed with whatever is left in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    TemporaryFolder(TemporaryFolder&&) = delete;
    TemporaryFolder& operator=(TemporaryFolder&&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A private Xvfb, with no window manager, whose screen is a file that a FrameBuffer reads.
class VirtualScreen {
public:
    VirtualScreen();

    // As DISPLAY names it, e.g. ":12".
    [[nodiscard]] const std::string& display() const { return display_; }
    [[nodiscard]] const FrameBuffer& frame() const { return *frame_; }
    // Where the programs under test keep their runtime files.
    [[nodiscard]] const std::string& folder() const { return folder_.path(); }

private:
    TemporaryFolder folder_;
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
    std::unique_ptr<FrameBuffer> frame_;
};

} // namespace bench
