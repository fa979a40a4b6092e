#include "rules/field_operations.h"
#include "rules/random_source.h"
#include "tests/support/tair_fixture.h"
#include "tests/support/window_parts.h"
#include "window/tair.h"
#include "window_core/field.h"
#include "window_core/form_description.h"
#include "window_core/stacking_list.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace window {
namespace {

using rules::ScoreLabel;

using testing::Failure;
using testing::fieldOf;
using testing::gameTimer;
using testing::newCommand;
using testing::pullCommand;

class TairTest : public testing::TairFixture {
protected:
    explicit TairTest(int dotsPerInch = form::designDotsPerInch)
        : TairFixture(dotsPerInch) {}

    // No handler may fail in these tests.
    void TearDown() override {
        for (const Failure& failure : failures) {
            ADD_FAILURE() << "reported: " << failure.message.toStdString();
        }
    }

    void scriptVolley(std::int32_t left, std::int32_t top) {
        for (std::uint8_t i = 0; i < 5; ++i) {
            random->script.insert(random->script.end(),
                                  {10 + i, 20 + i, 30 + i, left + (30 * i), top - 1 + (20 * i)});
        }
    }
    [[nodiscard]] QImage frame() const { return window->view()->canvas()->grab().toImage(); }
    [[nodiscard]] std::string text(ScoreLabel label) const {
        return fieldOf(*window).elements().label(label).text;
    }
    [[nodiscard]] std::vector<TTarget> targets() const {
        std::vector<TTarget> all;
        fieldOf(*window).elements().forEachTargetOldestFirst(
            [&all](const TTarget& target) { all.push_back(target); });
        return all;
    }
    [[nodiscard]] QRgb background() const {
        return window->palette().color(QPalette::Active, QPalette::Button).rgb();
    }
    // Real mouse input through the window, so that Qt's own routing and grab take part.
    // `delay` puts that many milliseconds between the event's time stamp and the last one's.
    void mouse(QTest::MouseAction action, Qt::MouseButton button, QPoint onCanvas, int delay = -1) {
        const QPoint inWindow = window->view()->canvas()->mapTo(window.get(), onCanvas);
        if (action == QTest::MousePress) {
            QTest::mousePress(window->windowHandle(), button, {}, inWindow, delay);
        } else if (action == QTest::MouseRelease) {
            QTest::mouseRelease(window->windowHandle(), button, {}, inWindow, delay);
        } else if (action == QTest::MouseDClick) {
            QTest::mouseDClick(window->windowHandle(), button, {}, inWindow, delay);
        } else {
            QTest::mouseClick(window->windowHandle(), button, {}, inWindow, delay);
        }
    }
};

void expectTargetDrawn(const QImage& image, const TTarget& target, QRgb background) {
    const QRgb black = qRgb(0, 0, 0);
    const QRgb fill = qRgb(target.colour.red(), target.colour.green(), target.colour.blue());
    const int x = target.left;
    const int y = target.top;
    EXPECT_EQ(image.pixel(x, y), black);
    EXPECT_EQ(image.pixel(x + 19, y + 9), black);
    EXPECT_EQ(image.pixel(x, y + 5), black);
    EXPECT_EQ(image.pixel(x + 19, y + 1), black);
    EXPECT_EQ(image.pixel(x + 1, y + 1), fill);
    EXPECT_EQ(image.pixel(x + 18, y + 8), fill);
    EXPECT_EQ(image.pixel(x + 20, y + 5), background);
    EXPECT_EQ(image.pixel(x + 5, y + 10), background);
}

TEST_F(TairTest, StartsWithTitleZeroTextsAndTheButtonFace) {
    EXPECT_EQ(window->windowTitle().toStdString(), form::caption);
    EXPECT_EQ(air, window.get());
    EXPECT_EQ(text(ScoreLabel::targets), "targets = 0");
    EXPECT_EQ(text(ScoreLabel::hits), "hits = 0");
    EXPECT_EQ(text(ScoreLabel::misses), "misses = 0");
    const auto& elements = fieldOf(*window).elements();
    EXPECT_EQ(elements.label(ScoreLabel::targets).top, 8);
    EXPECT_EQ(elements.label(ScoreLabel::hits).top, 24);
    EXPECT_EQ(elements.label(ScoreLabel::misses).top, 40);
    EXPECT_EQ(elements.label(ScoreLabel::hits).left, 8);
    EXPECT_EQ(window->frameGeometry().size(), QSize(form::outerWidth, form::outerHeight));
    QStringList commands;
    for (const QAction* action : window->menuBar()->actions()) {
        commands << action->text();
    }
    EXPECT_EQ(commands, QStringList({QStringLiteral("&new"), QStringLiteral("&pull")}));
    EXPECT_EQ(gameTimer(*window).timerType(), Qt::PreciseTimer);

    const QImage image = frame();
    EXPECT_EQ(image.pixel(300, 300), background());
    // Some text pixels in the window-text colour where each label stands.
    for (const int top : {8, 24, 40}) {
        bool inked = false;
        for (int x = 8; x < 40 && !inked; ++x) {
            for (int y = top; y < top + 13 && !inked; ++y) {
                inked = image.pixel(x, y) != background();
            }
        }
        EXPECT_TRUE(inked) << "no text at top " << top;
    }
}

// A random source that cannot be seeded, as a failing entropy source would leave it.
class UnseedableRandom final : public rules::RandomSource {
public:
    void seedFromClock() override { throw std::runtime_error("no clock to seed from"); }
    std::int32_t drawBelow(std::int32_t /*bound*/) override { return 0; }
};

// A window whose creation fails is never the game's main window.
TEST_F(TairTest, AWindowThatFailsToStartLeavesTheMainWindowAsItWas) {
    EXPECT_THROW(Tair(std::make_unique<UnseedableRandom>()), std::runtime_error);
    EXPECT_EQ(air, window.get());
}

class PullTest : public TairTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PullTest, DrawsFiveOutlinedTargetsInTheLeftHalf) {
    const bool byKey = GetParam();
    scriptVolley(40, 60);
    if (byKey) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_P, Qt::AltModifier);
    } else {
        pullCommand(*window).trigger();
    }
    const std::vector<TTarget> flying = targets();
    ASSERT_EQ(flying.size(), 5U);
    EXPECT_EQ(text(ScoreLabel::targets), "targets = 5");
    EXPECT_THAT(std::vector(random->bounds.begin(), random->bounds.begin() + 5),
                ::testing::ElementsAre(255, 255, 255, fieldOf(*window).fieldWidth() / 2,
                                       fieldOf(*window).fieldHeight() - 10));
    const QImage image = frame();
    for (const TTarget& target : flying) {
        EXPECT_LT(target.left, fieldOf(*window).fieldWidth() / 2);
        expectTargetDrawn(image, target, background());
    }
    EXPECT_EQ(flying.front().colour, rules::Colour::fromRgb(30, 20, 10));

    window->movetimerTimer();
    const QImage moved = frame();
    for (TTarget target : flying) {
        target.left += 5;
        expectTargetDrawn(moved, target, background());
    }
}

INSTANTIATE_TEST_SUITE_P(MenuAndKey, PullTest, ::testing::Bool());

TEST_F(TairTest, NewByAltNResetsTheCounts) {
    pullCommand(*window).trigger();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(text(ScoreLabel::targets), "targets = 0");
    EXPECT_EQ(targets().size(), 5U);
}

TEST_F(TairTest, TargetsLeaveOnTheirTickWithTheBottomBarForTheLastFour) {
    const std::int32_t width = fieldOf(*window).fieldWidth();
    const std::int32_t height = fieldOf(*window).fieldHeight();
    const std::int32_t left = (width / 2) - 3;
    for (int i = 0; i < 5; ++i) {
        random->script.insert(random->script.end(), {0, 0, 0, left, 20});
    }
    window->pullClick();
    const std::int32_t dropTick = ((width - left) / 5) + 1;
    int ticksWithBar = 0;
    for (std::int32_t tick = 1; tick < dropTick; ++tick) {
        window->movetimerTimer();
        ASSERT_EQ(targets().size(), 5U) << "tick " << tick;
        const bool barShown = window->view()->barShown(ScrollAxis::horizontal);
        ticksWithBar += barShown ? 1 : 0;
        EXPECT_EQ(fieldOf(*window).fieldHeight(),
                  barShown ? height - fieldOf(*window).scrollBarThickness() : height);
    }
    EXPECT_EQ(ticksWithBar, 4);
    window->movetimerTimer();
    EXPECT_TRUE(targets().empty());
    EXPECT_EQ(text(ScoreLabel::targets), "targets = 0");
    EXPECT_FALSE(window->view()->barShown(ScrollAxis::horizontal));
    EXPECT_EQ(fieldOf(*window).fieldHeight(), height);
}

// Draws its scroll bars thicker than any desktop style.
class ThickBarStyle final : public QProxyStyle {
public:
    static constexpr int thickness = 31;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        return metric == PM_ScrollBarExtent ? thickness
                                            : QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// While nothing flies a tick changes nothing, so the timer does not wake the process for it.
TEST_F(TairTest, TheTimerWakesOnlyWhileTargetsFly) {
    EXPECT_FALSE(gameTimer(*window).isActive()) << "at the start";
    scriptVolley(100, 100);
    pullCommand(*window).trigger();
    EXPECT_TRUE(gameTimer(*window).isActive()) << "with a volley in flight";
    newCommand(*window).trigger();
    EXPECT_TRUE(gameTimer(*window).isActive()) << "after new, with the volley still in flight";
    for (int tick = 0; tick < 200 && fieldOf(*window).elements().targetCount() > 0; ++tick) {
        window->movetimerTimer();
    }
    ASSERT_EQ(fieldOf(*window).elements().targetCount(), 0U);
    EXPECT_FALSE(gameTimer(*window).isActive()) << "once the last target has left";
    scriptVolley(100, 100);
    pullCommand(*window).trigger();
    EXPECT_TRUE(gameTimer(*window).isActive()) << "with the next volley";
}

// On the real timer each tick is known to the grid, and the next one armed, before the game's
// handler runs: armed from the grid as it stood before the tick, the timer would wait two
// intervals for the next; and the tick that empties the field leaves the timer stopped.
TEST_F(TairTest, TheTimerArmsTheNextTickOnTheGridAndStopsWithTheLastTarget) {
    // Near the right edge, which the volley leaves in a few ticks.
    const std::int32_t start = fieldOf(*window).fieldWidth() - 30;
    for (int i = 0; i < 5; ++i) {
        random->script.insert(random->script.end(), {0, 0, 0, start, 20 + (15 * i)});
    }
    heldTicks.reset();
    pullCommand(*window).trigger();
    const QTimer& timer = gameTimer(*window);
    ASSERT_TRUE(QTest::qWaitFor([this, start] { return targets().front().left > start; }));
    // A millisecond over for the timer's rounding.
    EXPECT_LE(timer.remainingTime(), form::tickInterval.count() + 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return targets().empty(); }));
    EXPECT_FALSE(timer.isActive());
}

// The client area that the rules read shrinks by the thickness of the bar as drawn.
TEST_F(TairTest, AStyleChangeKeepsTheFieldAndTheDrawnBarsInStep) {
    const ThickBarStyle style;
    window->view()->setStyle(
        const_cast<ThickBarStyle*>(&style)); // NOLINT(cppcoreguidelines-pro-type-const-cast): Qt
                                             // takes no ownership and changes nothing
    const std::int32_t width = fieldOf(*window).fieldWidth();
    for (int i = 0; i < 5; ++i) {
        random->script.insert(random->script.end(), {5, 5, 5, width - 10, 20});
    }
    window->pullClick();
    ASSERT_TRUE(window->view()->barShown(ScrollAxis::horizontal));
    const QScrollBar* bar = window->view()->bar(ScrollAxis::horizontal);
    EXPECT_EQ(bar->height(), ThickBarStyle::thickness);
    EXPECT_EQ(fieldOf(*window).fieldHeight(), window->view()->height() - ThickBarStyle::thickness);
    EXPECT_EQ(bar->y(), fieldOf(*window).fieldHeight());
    window->view()->setStyle(nullptr);
}

// The bars are the style's own: under each style the field's bar looks, pixel for pixel, as a
// plain bar of the same place, range, page and position in the same window (in the same place,
// since a style's patterns line up with the window).
class StyledBarTest : public TairTest, public ::testing::WithParamInterface<const char*> {
public:
    ~StyledBarTest() override { QApplication::setStyle(previousStyle_); }
    StyledBarTest(const StyledBarTest&) = delete;
    StyledBarTest& operator=(const StyledBarTest&) = delete;
    StyledBarTest(StyledBarTest&&) = delete;
    StyledBarTest& operator=(StyledBarTest&&) = delete;

protected:
    StyledBarTest()
        : previousStyle_(QApplication::style()->name()) {
        QApplication::setStyle(QString::fromLatin1(GetParam()));
    }

private:
    QString previousStyle_;
};

TEST_P(StyledBarTest, TheFieldsBarIsThePlainBarOfTheStyle) {
    ASSERT_EQ(QApplication::style()->name().toLower(), QString::fromLatin1(GetParam()).toLower());
    const std::int32_t width = fieldOf(*window).fieldWidth();
    for (int i = 0; i < 5; ++i) {
        random->script.insert(random->script.end(), {5, 5, 5, width - 10 - (4 * i), 20});
    }
    window->pullClick();
    window->movetimerTimer();
    ASSERT_TRUE(window->view()->barShown(ScrollAxis::horizontal));
    QScrollBar* bar = window->view()->bar(ScrollAxis::horizontal);
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);

    QScrollBar plain(Qt::Horizontal, window->view());
    plain.setGeometry(bar->geometry());
    plain.setRange(bar->minimum(), bar->maximum());
    plain.setPageStep(bar->pageStep());
    plain.setValue(bar->value());
    plain.show();
    // In one format: the grabs may come in different ones for the same pixels.
    const QImage ours = bar->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage theirs = plain.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs) << "the field's bar differs from a plain bar under " << GetParam();
    // A flat bar of one colour would pass with a blank plain bar: this one has a slider.
    EXPECT_GT(ours.convertToFormat(QImage::Format_Indexed8).colorCount(), 2);
}

// A click on a bar's arrow moves the field as far as it moves a plain scroll area's content.
TEST_P(StyledBarTest, AnArrowStepsAsFarAsAScrollAreasArrow) {
    const auto clickAddArrow = [](QScrollBar& bar) {
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = bar.orientation();
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.singleStep = bar.singleStep();
        option.pageStep = bar.pageStep();
        const QRect arrow = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                        QStyle::SC_ScrollBarAddLine, &bar);
        EXPECT_FALSE(arrow.isEmpty()) << "no arrow under " << GetParam();
        QTest::mouseClick(&bar, Qt::LeftButton, {}, arrow.center());
    };

    QScrollArea area;
    area.setGeometry(window->geometry());
    auto* content = new QWidget;
    content->setFixedSize(4000, 100);
    area.setWidget(content);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QScrollBar& areaBar = *area.horizontalScrollBar();
    ASSERT_GT(areaBar.maximum(), 100);
    clickAddArrow(areaBar);
    const int areaStep = areaBar.value();
    ASSERT_GT(areaStep, 0);

    // Targets at the foot of the field, which then grows lower by far more than one step.
    const std::int32_t height = fieldOf(*window).fieldHeight();
    for (int i = 0; i < 5; ++i) {
        random->script.insert(random->script.end(), {5, 5, 5, 40, height - 11});
    }
    window->pullClick();
    window->resize(window->width(), window->height() - (4 * areaStep));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->view()->barShown(ScrollAxis::vertical); }));
    QScrollBar& fieldBar = *window->view()->bar(ScrollAxis::vertical);
    ASSERT_GT(fieldBar.maximum(), areaStep);
    const std::int32_t labelTop = fieldOf(*window).elements().label(ScoreLabel::hits).top;
    clickAddArrow(fieldBar);
    EXPECT_EQ(fieldBar.value(), areaStep);
    EXPECT_EQ(fieldOf(*window).elements().label(ScoreLabel::hits).top, labelTop - areaStep);
}

INSTANTIATE_TEST_SUITE_P(Styles, StyledBarTest, ::testing::Values("Fusion", "Windows"));

TEST_F(TairTest, MovingTheBarShiftsLabelsAndTargets) {
    const std::int32_t width = fieldOf(*window).fieldWidth();
    for (int i = 0; i < 5; ++i) {
        random->script.insert(random->script.end(), {5, 5, 5, width - 10, 20});
    }
    window->pullClick();
    ASSERT_TRUE(window->view()->barShown(ScrollAxis::horizontal));
    QScrollBar* bar = window->view()->bar(ScrollAxis::horizontal);
    EXPECT_EQ(bar->maximum(), 10);
    bar->setValue(4);
    EXPECT_EQ(fieldOf(*window).elements().label(ScoreLabel::hits).left, 4);
    EXPECT_EQ(targets().front().left, width - 14);
    window->movetimerTimer();
    const TTarget moved = targets().front();
    EXPECT_EQ(moved.left, width - 9);
    const QImage image = frame();
    EXPECT_EQ(image.pixel(moved.left, moved.top + 4), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(moved.left + 1, moved.top + 4), qRgb(5, 5, 5));
    EXPECT_EQ(image.pixel(moved.left - 1, moved.top + 4), background());
}

TEST_F(TairTest, PressOnATargetHitsAndRecoloursTheWholeField) {
    scriptVolley(40, 60);
    window->pullClick();
    const TTarget target = targets().at(2);
    random->script = {9, 8, 7};
    mouse(QTest::MousePress, Qt::RightButton, QPoint(target.left + 3, target.top + 3));
    mouse(QTest::MouseRelease, Qt::RightButton, QPoint(target.left + 3, target.top + 3));
    EXPECT_EQ(text(ScoreLabel::hits), "hits = 1");
    EXPECT_EQ(text(ScoreLabel::targets), "targets = 4");
    EXPECT_EQ(targets().size(), 4U);
    const QImage image = frame();
    const QRgb recoloured = qRgb(7, 8, 9);
    EXPECT_EQ(image.pixel(target.left + 3, target.top + 3), recoloured);
    EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), recoloured);
    // The labels' boxes follow the field; the other targets keep their own colour.
    const LabelElement& hits = fieldOf(*window).elements().label(ScoreLabel::hits);
    EXPECT_EQ(image.pixel(hits.left + hits.width - 1, hits.top), recoloured);
    for (const TTarget& other : targets()) {
        expectTargetDrawn(image, other, recoloured);
    }
}

TEST_F(TairTest, ClicksOnTheEmptyFieldCountMisses) {
    mouse(QTest::MouseClick, Qt::LeftButton, QPoint(300, 300));
    EXPECT_EQ(text(ScoreLabel::misses), "misses = 1");
    // Qt takes a press for a double-click's by the time stamps: these are stamped apart.
    mouse(QTest::MouseDClick, Qt::LeftButton, QPoint(200, 300),
          QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
    EXPECT_EQ(text(ScoreLabel::misses), "misses = 2");
    mouse(QTest::MouseClick, Qt::RightButton, QPoint(250, 300));
    mouse(QTest::MouseClick, Qt::MiddleButton, QPoint(250, 300));
    EXPECT_EQ(text(ScoreLabel::misses), "misses = 2");
    // Pressed on the field and released over the menu bar: no miss.
    mouse(QTest::MousePress, Qt::LeftButton, QPoint(300, 300));
    mouse(QTest::MouseRelease, Qt::LeftButton, QPoint(300, -5));
    EXPECT_EQ(text(ScoreLabel::misses), "misses = 2");
    EXPECT_EQ(text(ScoreLabel::hits), "hits = 0");
}

TEST_F(TairTest, DoubleClickOnOverlappingTargetsHitsBothNewerFirst) {
    for (int i = 0; i < 5; ++i) {
        random->script.insert(random->script.end(),
                              {0, 0, static_cast<std::int32_t>(i), 100 + (4 * i), 99});
    }
    window->pullClick();
    random->script.clear();
    mouse(QTest::MouseDClick, Qt::LeftButton, QPoint(119, 105));
    const std::vector<TTarget> left = targets();
    ASSERT_EQ(left.size(), 3U);
    EXPECT_EQ(left.back().left, 108);
    EXPECT_EQ(text(ScoreLabel::hits), "hits = 2");
    EXPECT_EQ(text(ScoreLabel::misses), "misses = 0");
}

struct Resolution {
    int dotsPerInch;
    int fontPixels;
    // The height of a line in DejaVu Sans, the sans face the project installs, which
    // stands in for the missing design font; the label places follow from it.
    int textHeight;
    std::int32_t labelLeft;
    std::int32_t targetsTop;
    std::int32_t hitsTop;
    std::int32_t missesTop;
};

void PrintTo(const Resolution& resolution, std::ostream* out) {
    *out << resolution.dotsPerInch << " dpi";
}

class ResolutionTest : public TairTest, public ::testing::WithParamInterface<Resolution> {
protected:
    ResolutionTest()
        : TairTest(GetParam().dotsPerInch) {}
};

TEST_P(ResolutionTest, FontAndLabelPlacesScaleButTargetsAndWindowDoNot) {
    const Resolution& expected = GetParam();
    const QFont font = window->view()->canvas()->font();
    EXPECT_EQ(font.pixelSize(), expected.fontPixels);
    const int textHeight = QFontMetrics(font).height();
    ASSERT_EQ(textHeight, expected.textHeight) << "the label places below assume this face";
    const auto& elements = fieldOf(*window).elements();
    for (const LabelElement& label : elements.labels()) {
        EXPECT_EQ(label.left, expected.labelLeft);
        EXPECT_EQ(label.height, textHeight);
    }
    EXPECT_EQ(elements.label(ScoreLabel::targets).top, expected.targetsTop);
    EXPECT_EQ(elements.label(ScoreLabel::hits).top, expected.hitsTop);
    EXPECT_EQ(elements.label(ScoreLabel::misses).top, expected.missesTop);
    EXPECT_EQ(window->frameGeometry().size(), QSize(form::outerWidth, form::outerHeight));
    scriptVolley(200, 200);
    window->pullClick();
    expectTargetDrawn(frame(), targets().front(), background());
}

INSTANTIATE_TEST_SUITE_P(Dpi, ResolutionTest,
                         ::testing::Values(Resolution{96, 11, 13, 8, 8, 24, 40},
                                           Resolution{120, 14, 16, 10, 10, 30, 49},
                                           Resolution{144, 17, 20, 12, 12, 37, 62},
                                           Resolution{192, 22, 25, 15, 15, 46, 77}));

} // namespace
} // namespace window
