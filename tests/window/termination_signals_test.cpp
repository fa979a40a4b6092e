#include "window/termination_signals.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <linux/audit.h>
#include <linux/bpf_common.h>
#include <linux/filter.h>
#include <linux/prctl.h>
#include <linux/seccomp.h>
#include <memory>
#include <optional>
#include <ostream>
#include <signal.h> // NOLINT(modernize-deprecated-headers): sigaction is POSIX
#include <string.h> // NOLINT(modernize-deprecated-headers): sigabbrev_np is glibc's
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace window {
namespace {

std::atomic<int> caughtBefore{0}; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

extern "C" void noteSignal(int signal) {
    caughtBefore.store(signal);
}

class TerminationSignalsTest : public ::testing::TestWithParam<int> {};

// The signal arrives in this very process, as a logout or Ctrl+C would send it, and the
// window closes through the event loop; afterwards the handler that was there is back.
TEST_P(TerminationSignalsTest, ClosesTheWindowThenGivesTheSignalBack) {
    const int signal = GetParam();
    struct sigaction mine = {};
    mine.sa_handler = noteSignal;
    sigemptyset(&mine.sa_mask);
    struct sigaction before = {};
    ASSERT_EQ(::sigaction(signal, &mine, &before), 0);
    caughtBefore.store(0);

    QWidget window;
    window.show();
    int closes = 0;
    {
        const TerminationSignals endOnSignal([&] {
            ++closes;
            window.close();
        });
        ASSERT_EQ(::kill(::getpid(), signal), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(caughtBefore.load(), 0) << "the earlier handler saw the signal too";
    }
    // To this thread, so that the handler has run when raise() returns.
    ASSERT_EQ(::raise(signal), 0);
    EXPECT_EQ(caughtBefore.load(), signal);
    EXPECT_EQ(closes, 1);
    ::sigaction(signal, &before, nullptr);
}

INSTANTIATE_TEST_SUITE_P(EndSignals, TerminationSignalsTest,
                         ::testing::ValuesIn(TerminationSignals::handled),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return std::string(sigabbrev_np(row.param));
                         });

// The handler in place for a signal while it lives, and the one before it back at its end.
class SignalHandlerInPlace {
public:
    SignalHandlerInPlace(int signal, void (*handler)(int))
        : signal_(signal) {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        installed_ = ::sigaction(signal_, &action, &before_) == 0;
    }
    SignalHandlerInPlace(const SignalHandlerInPlace&) = delete;
    SignalHandlerInPlace& operator=(const SignalHandlerInPlace&) = delete;
    SignalHandlerInPlace(SignalHandlerInPlace&&) = delete;
    SignalHandlerInPlace& operator=(SignalHandlerInPlace&&) = delete;
    ~SignalHandlerInPlace() { ::sigaction(signal_, &before_, nullptr); }

    [[nodiscard]] bool installed() const { return installed_; }

private:
    int signal_;
    struct sigaction before_ = {};
    bool installed_ = false;
};

struct EndingOrder {
    const char* name;
    bool firstEndsFirst;
};

void PrintTo(const EndingOrder& order, std::ostream* out) {
    *out << order.name;
}

class TerminationSignalsNestingTest : public ::testing::TestWithParam<EndingOrder> {};

// Two at once, as a test or a second window might make: each hears the signal, and the one
// that remains goes on hearing it whichever ends first, until the last gives it back.
TEST_P(TerminationSignalsNestingTest, TheOneThatRemainsStillHearsTheSignal) {
    const SignalHandlerInPlace earlier(SIGTERM, noteSignal);
    ASSERT_TRUE(earlier.installed());
    caughtBefore.store(0);
    int heardByFirst = 0;
    int heardBySecond = 0;
    auto first = std::make_unique<TerminationSignals>([&] { ++heardByFirst; });
    auto second = std::make_unique<TerminationSignals>([&] { ++heardBySecond; });

    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return heardByFirst == 1 && heardBySecond == 1; }))
        << "heard by the first " << heardByFirst << ", by the second " << heardBySecond;

    const bool firstEndsFirst = GetParam().firstEndsFirst;
    (firstEndsFirst ? first : second).reset();
    int& heardByTheRest = firstEndsFirst ? heardBySecond : heardByFirst;
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return heardByTheRest == 2; }))
        << "the one that remains heard it " << heardByTheRest << " times";
    EXPECT_EQ(caughtBefore.load(), 0) << "the earlier handler is back while one remains";

    (firstEndsFirst ? second : first).reset();
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(caughtBefore.load(), SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Orders, TerminationSignalsNestingTest,
                         ::testing::Values(EndingOrder{"FirstEndsFirst", true},
                                           EndingOrder{"LastEndsFirst", false}),
                         [](const ::testing::TestParamInfo<EndingOrder>& row) {
                             return std::string(row.param.name);
                         });

constexpr sock_filter statement(std::uint32_t code, std::uint32_t operand) {
    return {static_cast<std::uint16_t>(code), 0, 0, operand};
}

constexpr sock_filter jumpIfEqual(std::uint32_t value, std::uint8_t skipIfEqual,
                                  std::uint8_t skipOtherwise) {
    return {static_cast<std::uint16_t>(BPF_JMP | BPF_JEQ | BPF_K), skipIfEqual, skipOtherwise,
            value};
}

#if defined(__x86_64__)
constexpr std::uint32_t thisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t thisArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t thisArchitecture = 0;
#endif

// From here on, this thread's kernel refuses any handler for the signal, as it refuses one
// for SIGKILL.
bool refuseHandlersFor(int signal) {
    std::array<sock_filter, 8> program{
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        jumpIfEqual(thisArchitecture, 0, 5),
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        jumpIfEqual(SYS_rt_sigaction, 0, 3),
        // The signal's number, in the low half of the first argument on these machines.
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)),
        jumpIfEqual(static_cast<std::uint32_t>(signal), 0, 1),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // NOLINTBEGIN(cppcoreguidelines-pro-type-vararg): prctl takes its arguments so
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
    // NOLINTEND(cppcoreguidelines-pro-type-vararg)
}

std::ptrdiff_t openDescriptors() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
}

bool holds(int signal, void (*handler)(int)) {
    struct sigaction now = {};
    return ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == handler;
}

// The constructor's exception, if it throws one.
std::optional<std::string> constructionFailure() {
    try {
        const TerminationSignals endOnSignal([] {});
    } catch (const std::system_error& error) {
        return error.what();
    }
    return std::nullopt;
}

// In a child, whose kernel then refuses the last signal's handler: the constructor must say
// so, and leave the signals before it with their handlers, and no descriptor open. The exit
// code is 0 when all of that holds.
int exitAfterARefusedHandler() {
    const SignalHandlerInPlace earlierTerm(SIGTERM, noteSignal);
    const SignalHandlerInPlace earlierInt(SIGINT, noteSignal);
    if (!refuseHandlersFor(TerminationSignals::handled.back())) {
        std::cerr << "no filter: " << std::strerror(errno) << '\n';
        return 2;
    }
    const std::ptrdiff_t openBefore = openDescriptors();
    const std::optional<std::string> failure = constructionFailure();
    if (!failure) {
        std::cerr << "no exception for a refused handler\n";
        return 1;
    }
    std::cerr << "refused: " << *failure << '\n';
    const bool handlersAsTheyWere = holds(SIGTERM, noteSignal) && holds(SIGINT, noteSignal);
    const std::ptrdiff_t openAfter = openDescriptors();
    std::cerr << "handlers as they were: " << std::boolalpha << handlersAsTheyWere
              << "; descriptors open before " << openBefore << ", after " << openAfter << '\n';
    return handlersAsTheyWere && openAfter == openBefore ? 0 : 1;
}

TEST(TerminationSignalsRefused, AHandlerTheSystemRefusesLeavesEverythingAsItWas) {
    if (thisArchitecture == 0) {
        GTEST_SKIP() << "no filter for this machine's system calls";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(exitAfterARefusedHandler()), ::testing::ExitedWithCode(0),
                "refused: sigaction");
}

} // namespace
} // namespace window
