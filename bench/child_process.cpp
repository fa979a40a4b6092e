#include "bench/child_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& string : strings) {
        pointers.push_back(string.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command,
                           const std::vector<std::string>& environment, int passedFd) {
    posix_spawn_file_actions_t actions{};
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    constexpr int passedAs = 3;
    if (passedFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, passedFd, passedAs);
    }
    std::vector<std::string> arguments = command;
    std::vector<std::string> variables = environment;
    const int failed = posix_spawnp(&pid_, arguments.front().c_str(), &actions, nullptr,
                                    pointersTo(arguments).data(), pointersTo(variables).data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::system_error(failed, std::generic_category(), "starting " + command.front());
    }
}

ChildProcess::~ChildProcess() {
    if (running()) {
        kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool ChildProcess::running() {
    if (reaped_) {
        return false;
    }
    int status = 0;
    reaped_ = waitpid(pid_, &status, WNOHANG) == pid_;
    return !reaped_;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        result.emplace_back(*entry);
    }
    for (const std::string& change : changes) {
        const std::string name = nameOf(change);
        std::erase_if(result, [&name](const std::string& entry) { return nameOf(entry) == name; });
        if (change.find('=') != std::string::npos) {
            result.push_back(change);
        }
    }
    return result;
}

} // namespace bench
