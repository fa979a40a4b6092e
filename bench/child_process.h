#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// A program started with the environment given, its output dropped; it is told to end and
// waited for when this goes. `passedFd`, when not negative, reaches the program as fd 3.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& command,
                 const std::vector<std::string>& environment, int passedFd = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;

    // Whether it is still running; one that has ended is reaped.
    [[nodiscard]] bool running();

private:
    pid_t pid_;
    bool reaped_ = false;
};

// This process's environment with the entries given put in, each "NAME=value"; a bare "NAME"
// takes the variable out.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

} // namespace bench
