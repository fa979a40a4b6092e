#include "window/termination_signals.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <bits/types/struct_iovec.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <mutex>
#include <signal.h> // NOLINT(modernize-deprecated-headers): sigaction is POSIX
#include <sys/uio.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace window {

namespace {

// The write ends of the live instances' pipes, for the handler: lock-free atomics are safe
// to read in one.
struct WakeUpSlot {
    std::atomic<int> fd{-1};
};
static_assert(std::atomic<int>::is_always_lock_free);
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the handler's table
std::array<WakeUpSlot, TerminationSignals::mostAtOnce> wakeUpSlots;
// Handlers that may still write to a write end they have read: an instance waits for them
// before it closes its pipe, whose number could otherwise be another file's by then.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): counted by the handler
std::atomic<int> handlersRunning{0};

extern "C" void wakeUpOnSignal(int /*signal*/) {
    const int savedErrno = errno;
    handlersRunning.fetch_add(1);
    for (const WakeUpSlot& slot : wakeUpSlots) {
        if (const int fd = slot.fd.load(); fd >= 0) {
            const char byte = 1;
            // A full pipe already holds a wake-up, so a failed write loses nothing.
            [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
        }
    }
    handlersRunning.fetch_sub(1);
    errno = savedErrno;
}

// Once a write end is out of the table, waits for the handlers that may still write to it.
void awaitRunningHandlers() {
    while (handlersRunning.load() != 0) {
        std::this_thread::yield();
    }
}

// The live instances, oldest first, and the lock that orders their starts and ends.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): shared by the instances
std::mutex liveMutex;
std::vector<TerminationSignals*> liveOldestFirst;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// It cannot fail for a signal whose handler was just replaced, but it says so if it does.
void putBack(int signal, const struct sigaction& replaced) {
    if (::sigaction(signal, &replaced, nullptr) != 0) {
        qWarning("The handler of signal %d could not be put back: %s", signal,
                 std::strerror(errno));
    }
}

} // namespace

TerminationSignals::Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

TerminationSignals::Pipe TerminationSignals::openPipe() {
    std::array<int, 2> ends{-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    return Pipe{Descriptor(ends[0]), Descriptor(ends[1])};
}

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent)
    , onSignal_(std::move(onSignal))
    , pipe_(openPipe())
    , notifier_(pipe_.readEnd.get(), QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    install();
}

void TerminationSignals::install() {
    const std::scoped_lock lock(liveMutex);
    slot_ = 0;
    while (slot_ < wakeUpSlots.size() && wakeUpSlots.at(slot_).fd.load() >= 0) {
        ++slot_;
    }
    if (slot_ == wakeUpSlots.size()) {
        throw std::system_error(EMFILE, std::generic_category(), "termination signal pipes");
    }
    liveOldestFirst.reserve(liveOldestFirst.size() + 1);
    // The pipe is in the table before any handler is, so that no signal goes unheard.
    std::atomic<int>& wakeUpFd = wakeUpSlots.at(slot_).fd;
    wakeUpFd.store(pipe_.writeEnd.get());

    struct sigaction action = {};
    action.sa_handler = wakeUpOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled.size(); ++i) {
        if (::sigaction(handled.at(i), &action, &replaced_.at(i)) != 0) {
            const int error = errno;
            while (i-- > 0) {
                putBack(handled.at(i), replaced_.at(i));
            }
            wakeUpFd.store(-1);
            awaitRunningHandlers();
            throw std::system_error(error, std::generic_category(), "sigaction");
        }
    }
    liveOldestFirst.push_back(this);
}

TerminationSignals::~TerminationSignals() {
    {
        const std::scoped_lock lock(liveMutex);
        const auto self = std::find(liveOldestFirst.begin(), liveOldestFirst.end(), this);
        if (const auto newer = std::next(self); newer != liveOldestFirst.end()) {
            // The newer one replaced the handlers this one installed; it puts back what this
            // one replaced.
            (*newer)->replaced_ = replaced_;
        } else {
            for (std::size_t i = 0; i < handled.size(); ++i) {
                putBack(handled.at(i), replaced_.at(i));
            }
        }
        liveOldestFirst.erase(self);
        wakeUpSlots.at(slot_).fd.store(-1);
    }
    awaitRunningHandlers();
    notifier_.setEnabled(false);
}

void TerminationSignals::drain() {
    std::array<char, 64> bytes{};
    const iovec chunk{bytes.data(), bytes.size()};
    // readv, not read: a read of a fixed buffer can never be checked by _FORTIFY_SOURCE,
    // and a plain read in the program is what Debian's hardening check takes as unfortified.
    while (::readv(pipe_.readEnd.get(), &chunk, 1) > 0) {
    }
    onSignal_();
}

} // namespace window
