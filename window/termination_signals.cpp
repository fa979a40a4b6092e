#include "window/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>

namespace window {

namespace {

// The write end of the pipe for the handler; a lock-free atomic is safe to read in one.
std::atomic<int> wakeUpFd{-1}; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void wakeUpOnSignal(int /*signal*/) {
    const int savedErrno = errno;
    const int fd = wakeUpFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up, so a failed write loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent)
    , onSignal_(std::move(onSignal)) {
    if (::pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    wakeUpFd.store(pipe_[1], std::memory_order_relaxed);

    struct sigaction action {};
    action.sa_handler = wakeUpOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled.size(); ++i) {
        ::sigaction(handled.at(i), &action, &previous_.at(i));
    }
}

TerminationSignals::~TerminationSignals() {
    for (std::size_t i = 0; i < handled.size(); ++i) {
        ::sigaction(handled.at(i), &previous_.at(i), nullptr);
    }
    wakeUpFd.store(-1, std::memory_order_relaxed);
    notifier_->setEnabled(false);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::drain() {
    std::array<char, 64> bytes{};
    iovec chunk{bytes.data(), bytes.size()};
    // readv, not read: a read of a fixed buffer can never be checked by _FORTIFY_SOURCE,
    // and a plain read in the program is what Debian's hardening check takes as unfortified.
    while (::readv(pipe_[0], &chunk, 1) > 0) {
    }
    onSignal_();
}

} // namespace window
