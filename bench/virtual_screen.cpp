#include "bench/virtual_screen.h"

#include "bench/child_process.h"
#include "bench/frame_buffer.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h> // NOLINT(modernize-deprecated-headers): mkdtemp is POSIX
#include <string>
#include <sys/poll.h>
#include <sys/types.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

namespace {

constexpr std::chrono::seconds serverDeadline{20};

class Pipe {
public:
    Pipe() {
        if (pipe2(fds_.data(), O_CLOEXEC) != 0) {
            throw std::system_error(errno, std::generic_category(), "making a pipe");
        }
    }
    ~Pipe() {
        closeWriteEnd();
        close(fds_[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    Pipe(Pipe&&) = delete;
    Pipe& operator=(Pipe&&) = delete;

    [[nodiscard]] int readEnd() const { return fds_[0]; }
    [[nodiscard]] int writeEnd() const { return fds_[1]; }
    void closeWriteEnd() {
        if (fds_[1] >= 0) {
            close(fds_[1]);
            fds_[1] = -1;
        }
    }

private:
    std::array<int, 2> fds_{-1, -1};
};

// The display number that Xvfb writes once it takes connections, a line on its -displayfd.
std::string readDisplayNumber(int fd, ChildProcess& server) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + serverDeadline;
    while (number.empty() || number.back() != '\n') {
        pollfd readable{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !server.running()) {
            throw std::runtime_error("Xvfb did not start within " +
                                     std::to_string(serverDeadline.count()) + " s");
        }
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        std::array<char, 16> chunk{};
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got <= 0) {
            throw std::runtime_error("Xvfb closed its display fd without a number");
        }
        number.append(chunk.data(), static_cast<std::size_t>(got));
    }
    number.pop_back();
    return number;
}

} // namespace

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "latency.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "making a folder in /tmp");
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

VirtualScreen::VirtualScreen() {
    Pipe displayPipe;
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset",
                                 "-fbdir", folder_.path(), "-screen", "0", "1280x1024x24"},
        environmentWith({}), displayPipe.writeEnd());
    displayPipe.closeWriteEnd();
    // Made apart and moved in: GCC 12 at -O3 takes a literal copied into the member, or put
    // in front of a temporary string, for an overlapping copy.
    std::string display(1, ':');
    display += readDisplayNumber(displayPipe.readEnd(), *server_);
    display_ = std::move(display);
    frame_ = std::make_unique<FrameBuffer>(folder_.path() + "/Xvfb_screen0");
}

} // namespace bench
