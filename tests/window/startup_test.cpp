#include "window/startup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <QtGlobal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <latch>
#include <map>
#include <sstream>
#include <stdexcept>
#include <stdio.h> // NOLINT(modernize-deprecated-headers): fileno is POSIX
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace window {
namespace {

// Standard error goes to a file of its own while this lives.
class CapturedStandardError {
public:
    CapturedStandardError()
        : file_(std::tmpfile())
        , saved_(::dup(STDERR_FILENO)) {
        if (file_ == nullptr || saved_ < 0) {
            throw std::runtime_error("standard error cannot be captured");
        }
        std::fflush(stderr);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;
    CapturedStandardError(CapturedStandardError&&) = delete;
    CapturedStandardError& operator=(CapturedStandardError&&) = delete;
    ~CapturedStandardError() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::fclose(file_);
    }

    [[nodiscard]] std::vector<std::string> lines() const {
        std::fflush(stderr);
        std::ifstream in("/proc/self/fd/" + std::to_string(::fileno(file_)));
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);) {
            all.push_back(line);
        }
        return all;
    }

private:
    std::FILE* file_;
    int saved_;
};

// Qt logs from threads of its own while the application object is being made: what every
// thread says is held back while the guard lives, and each line comes out once at its end.
TEST(StartupGuardTest, HoldsBackWhatEveryThreadSaysAndPassesEachLineOnOnce) {
    constexpr int threads = 8;
    constexpr int linesEach = 1000;
    const CapturedStandardError standardError;
    {
        const StartupGuard guard("Project1");
        std::latch start(threads);
        {
            std::vector<std::jthread> loggers;
            loggers.reserve(threads);
            for (int thread = 0; thread < threads; ++thread) {
                loggers.emplace_back([&start, thread] {
                    start.arrive_and_wait();
                    for (int line = 0; line < linesEach; ++line) {
                        qWarning("thread %d line %d", thread, line);
                    }
                });
            }
        }
        EXPECT_THAT(standardError.lines(), ::testing::IsEmpty()) << "said while the guard lives";
    }
    std::map<std::string, int> timesSaid;
    for (const std::string& line : standardError.lines()) {
        ++timesSaid[line];
    }
    std::vector<std::string> notSaidOnce;
    for (int thread = 0; thread < threads; ++thread) {
        for (int line = 0; line < linesEach; ++line) {
            std::ostringstream expected;
            expected << "thread " << thread << " line " << line;
            const auto said = timesSaid.extract(expected.str());
            if (said.empty() || said.mapped() != 1) {
                notSaidOnce.push_back(expected.str());
            }
        }
    }
    EXPECT_THAT(notSaidOnce, ::testing::IsEmpty());
    EXPECT_THAT(timesSaid, ::testing::IsEmpty()) << "lines that no thread said";
}

// Holds back every paint of the widget it watches while it lives, as a window manager slow to
// map the window does.
class PaintHold final : public QObject {
public:
    explicit PaintHold(QWidget& widget)
        : widget_(widget) {
        widget_.installEventFilter(this);
    }
    PaintHold(const PaintHold&) = delete;
    PaintHold& operator=(const PaintHold&) = delete;
    PaintHold(PaintHold&&) = delete;
    PaintHold& operator=(PaintHold&&) = delete;
    ~PaintHold() override { widget_.removeEventFilter(this); }

    int held = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        ++held;
        return true;
    }

private:
    QWidget& widget_;
};

// The action waits for the first frame, which is sent before it runs, and runs once.
TEST(AfterFirstFrameTest, RunsOnceTheFirstFrameIsOutAndNeverAgain) {
    QWidget widget;
    int runs = 0;
    afterFirstFrame(widget, [&runs] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "ran before any paint";
    QPaintEvent painted(widget.rect());
    QCoreApplication::sendEvent(&widget, &painted);
    EXPECT_EQ(runs, 0) << "ran inside the first paint";
    ASSERT_TRUE(QTest::qWaitFor([&runs] { return runs > 0; }));
    QCoreApplication::sendEvent(&widget, &painted);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

// A window shown and exposed whose first paint comes late still gets the action, after it.
TEST(AfterFirstFrameTest, RunsAfterAFirstPaintThatComesLate) {
    QWidget widget;
    int runs = 0;
    afterFirstFrame(widget, [&runs] { ++runs; });
    {
        const PaintHold hold(widget);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        ASSERT_TRUE(QTest::qWaitFor([&hold] { return hold.held > 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 0) << "ran before the first paint";
    }
    widget.update();
    EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace window
