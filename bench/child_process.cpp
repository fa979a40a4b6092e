#include "bench/child_process.h"

#include "bench/open_file.h"

#include <cerrno>
#include <linux/prctl.h>
#include <signal.h> // NOLINT(modernize-deprecated-headers): kill is POSIX
#include <stdio.h>  // NOLINT(modernize-deprecated-headers): fileno is POSIX
#include <stdlib.h> // NOLINT(modernize-deprecated-headers): where glibc gives WNOHANG
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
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

// In the child between fork and exec, where only calls safe in a signal handler may run.
[[noreturn]] void becomeProgram(char* const* arguments, char* const* variables, int quiet,
                                int passedFd) {
    constexpr int passedAs = 3;
    constexpr int cannotRun = 127;
    // A benchmark stopped by a signal, or by a pipe closed on its output, leaves no server
    // or game behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM); // NOLINT(cppcoreguidelines-pro-type-vararg): prctl's own
    if (dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0 ||
        (passedFd >= 0 && dup2(passedFd, passedAs) < 0)) {
        _exit(cannotRun);
    }
    execvpe(arguments[0], arguments, variables);
    _exit(cannotRun);
}

pid_t start(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            int passedFd) {
    std::vector<std::string> arguments = command;
    std::vector<std::string> variables = environment;
    const std::vector<char*> argumentPointers = pointersTo(arguments);
    const std::vector<char*> variablePointers = pointersTo(variables);
    const OpenFile quiet = openFile("/dev/null", "we");
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::system_error(errno, std::generic_category(), "starting " + command.front());
    }
    if (pid == 0) {
        becomeProgram(argumentPointers.data(), variablePointers.data(), fileno(quiet.get()),
                      passedFd);
    }
    return pid;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command,
                           const std::vector<std::string>& environment, int passedFd)
    : pid_(start(command, environment, passedFd)) {}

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
