#pragma once

#include "tests/support/fakes.h"
#include "tests/support/window_parts.h"
#include "window/tair.h"
#include "window_core/form_description.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace window::testing {

struct Failure {
    QString title;
    QString message;
};

// The real window off screen, with scripted draws, its failures collected instead of shown,
// and its timer held so that the test decides when a tick comes.
class TairFixture : public ::testing::Test {
protected:
    explicit TairFixture(int dotsPerInch = form::designDotsPerInch) {
        auto scripted = std::make_unique<rules::testing::ScriptedRandom>();
        random = scripted.get();
        window = std::make_unique<Tair>(std::move(scripted), dotsPerInch);
        window->setFailureReporter([this](const QString& title, const QString& message) {
            failures.push_back({title, message});
        });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The outer size is fitted once the first frame is out.
        EXPECT_TRUE(QTest::qWaitFor([this] {
            return window->frameGeometry().size() == QSize(form::outerWidth, form::outerHeight);
        }));
        heldTicks.emplace(*window);
    }

    rules::testing::ScriptedRandom* random = nullptr;
    std::unique_ptr<Tair> window;
    std::vector<Failure> failures;
    // Let go of for a test that runs on the real timer.
    std::optional<TickHold> heldTicks;
};

} // namespace window::testing
