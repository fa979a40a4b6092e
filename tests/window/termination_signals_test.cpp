#include "window/termination_signals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <bits/pthreadtypes.h>
#include <bits/types/sigset_t.h>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <pthread.h>
#include <signal.h> // NOLINT(modernize-deprecated-headers): sigpending and sigtimedwait are POSIX
#include <string.h> // NOLINT(modernize-deprecated-headers): sigabbrev_np is glibc's
#include <string>
#include <sys/resource.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace window {
namespace {

bool isPending(int signal) {
    sigset_t pending{};
    return ::sigpending(&pending) == 0 && sigismember(&pending, signal) == 1;
}

bool anyPending() {
    bool any = false;
    for (const int signal : TerminationSignals::handled) {
        any = any || isPending(signal);
    }
    return any;
}

std::ptrdiff_t openDescriptors() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
}

// Lets the event loop run a few times: a descriptor left readable would wake it again.
void runTheLoopAWhile() {
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
    }
}

// Every test reads what it sends; what one leaves behind is taken away here, so that it
// cannot pass for the next test's.
class TerminationSignalsTest : public ::testing::Test {
protected:
    void TearDown() override {
        sigset_t set{};
        sigemptyset(&set);
        for (const int signal : TerminationSignals::handled) {
            sigaddset(&set, signal);
        }
        const timespec now{};
        while (::sigtimedwait(&set, nullptr, &now) > 0) {
        }
    }
};

// A way to send a signal, and whether it is sent before the instance exists, as one that
// comes while Qt starts is.
struct Delivery {
    const char* name;
    void (*send)(int signal);
    bool beforeTheInstance;
};

void toTheProcess(int signal) {
    ::kill(::getpid(), signal);
}

void toThisThread(int signal) {
    ::raise(signal);
}

void toTheProcessFromAnotherThread(int signal) {
    std::thread([signal] { ::kill(::getpid(), signal); }).join();
}

void toThisThreadFromAnotherThread(int signal) {
    const pthread_t reader = ::pthread_self();
    std::thread([reader, signal] { ::pthread_kill(reader, signal); }).join();
}

constexpr std::array deliveries{
    Delivery{"ToTheProcess", toTheProcess, false},
    Delivery{"ToThisThread", toThisThread, false},
    Delivery{"ToTheProcessFromAnotherThread", toTheProcessFromAnotherThread, false},
    Delivery{"ToThisThreadFromAnotherThread", toThisThreadFromAnotherThread, false},
    Delivery{"ToTheProcessBeforeTheInstance", toTheProcess, true},
    Delivery{"ToThisThreadBeforeTheInstance", toThisThread, true},
};

void PrintTo(const Delivery& delivery, std::ostream* out) {
    *out << delivery.name;
}

class TerminationSignalsDeliveryTest
    : public TerminationSignalsTest,
      public ::testing::WithParamInterface<std::tuple<int, Delivery>> {};

// The signal closes the window through the event loop, on the thread that made the instance,
// once, and nothing of it is left waiting.
TEST_P(TerminationSignalsDeliveryTest, ClosesTheWindowThroughTheEventLoop) {
    const auto [signal, delivery] = GetParam();
    QWidget window;
    window.show();
    if (delivery.beforeTheInstance) {
        delivery.send(signal);
        ASSERT_TRUE(isPending(signal)) << "the signal was not blocked";
    }
    int closes = 0;
    const QThread* ranOn = nullptr;
    const TerminationSignals endOnSignal([&] {
        ++closes;
        ranOn = QThread::currentThread();
        window.close();
    });
    if (!delivery.beforeTheInstance) {
        delivery.send(signal);
    }
    EXPECT_EQ(closes, 0) << "the action ran outside the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
    runTheLoopAWhile();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_FALSE(anyPending()) << "a signal is still waiting to be read";
}

INSTANTIATE_TEST_SUITE_P(EndSignals, TerminationSignalsDeliveryTest,
                         ::testing::Combine(::testing::ValuesIn(TerminationSignals::handled),
                                            ::testing::ValuesIn(deliveries)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Delivery>>& row) {
                             return std::string(sigabbrev_np(std::get<0>(row.param))) +
                                    std::get<1>(row.param).name;
                         });

// SIGTERM, SIGINT and SIGHUP that wait together are read together and run the action once;
// one that comes after runs it again.
TEST_F(TerminationSignalsTest, SignalsThatWaitTogetherRunTheActionOnce) {
    int runs = 0;
    const TerminationSignals endOnSignal([&] { ++runs; });
    for (const int signal : TerminationSignals::handled) {
        ::raise(signal);
        ::kill(::getpid(), signal);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }));
    runTheLoopAWhile();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(anyPending());

    ::raise(SIGINT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 1; }));
    runTheLoopAWhile();
    EXPECT_EQ(runs, 2);
}

// At its end the descriptor is closed and the signals stay blocked: one that comes while the
// game ends waits instead of killing it.
TEST_F(TerminationSignalsTest, AfterItsEndASignalWaitsAndNoDescriptorIsLeft) {
    const std::ptrdiff_t openBefore = openDescriptors();
    int runs = 0;
    {
        const TerminationSignals endOnSignal([&] { ++runs; });
        EXPECT_EQ(openDescriptors(), openBefore + 1);
    }
    EXPECT_EQ(openDescriptors(), openBefore);
    ::raise(SIGTERM);
    EXPECT_TRUE(isPending(SIGTERM));
    runTheLoopAWhile();
    EXPECT_EQ(runs, 0);
}

// In a child that can open no descriptor: it sends itself SIGTERM, and ends with a code of
// its own only if the signal did not end it.
[[noreturn]] void sendTheSignalWithoutADescriptor() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_NOFILE, &none);
    int runs = 0;
    const TerminationSignals endOnSignal([&] { ++runs; });
    ::kill(::getpid(), SIGTERM);
    runTheLoopAWhile();
    std::_Exit(runs == 0 ? 2 : 3);
}

// No descriptor to be had: the game still starts, says why, and the signals end it at once,
// as they would end any program, instead of waiting unread for ever.
TEST(TerminationSignalsWithoutADescriptor, TheSignalsEndTheProgramAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(sendTheSignalWithoutADescriptor(), ::testing::KilledBySignal(SIGTERM),
                "The end signals cannot be read.*signalfd");
}

} // namespace
} // namespace window

// As the game's main does, the signals are blocked before the application object starts any
// thread: a thread that did not block them could be handed one and die of it.
int main(int argc, char* argv[]) {
    window::TerminationSignals::block();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    const QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
