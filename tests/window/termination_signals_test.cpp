#include "window/termination_signals.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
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
    struct sigaction mine {};
    mine.sa_handler = noteSignal;
    sigemptyset(&mine.sa_mask);
    struct sigaction before {};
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

} // namespace
} // namespace window
