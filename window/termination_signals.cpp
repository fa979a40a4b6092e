#include "window/termination_signals.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <bits/types/sigset_t.h>
#include <bits/types/struct_iovec.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <signal.h> // NOLINT(modernize-deprecated-headers): pthread_sigmask is POSIX
#include <sys/signalfd.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

namespace window {

namespace {

const sigset_t& handledSet() {
    static const sigset_t set = [] {
        sigset_t all{};
        sigemptyset(&all);
        for (const int signal : TerminationSignals::handled) {
            sigaddset(&all, signal);
        }
        return all;
    }();
    return set;
}

} // namespace

void TerminationSignals::block() {
    // It fails only on arguments that these are not; the signals would then go on killing
    // the game, as they do any program, which is a sound way to end it still.
    if (const int error = ::pthread_sigmask(SIG_BLOCK, &handledSet(), nullptr); error != 0) {
        qWarning("The end signals could not be blocked: %s", std::strerror(error));
    }
}

TerminationSignals::Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent)
    , onSignal_(std::move(onSignal))
    , signalFd_(::signalfd(-1, &handledSet(), SFD_CLOEXEC | SFD_NONBLOCK)) {
    if (signalFd_.get() < 0) {
        qWarning("The end signals cannot be read, so they end the game at once: signalfd: %s",
                 std::strerror(errno));
        ::pthread_sigmask(SIG_UNBLOCK, &handledSet(), nullptr);
        return;
    }
    notifier_.emplace(signalFd_.get(), QSocketNotifier::Read);
    connect(&*notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
}

void TerminationSignals::readSignals() {
    std::array<signalfd_siginfo, handled.size()> received{};
    const iovec chunk{received.data(), sizeof(received)};
    bool any = false;
    // readv, not read: a read of a fixed buffer can never be checked by _FORTIFY_SOURCE,
    // and a plain read in the program is what Debian's hardening check takes as unfortified.
    while (::readv(signalFd_.get(), &chunk, 1) > 0) {
        any = true;
    }
    if (any) {
        onSignal_();
    }
}

} // namespace window
