#include "rules/game.h"
#include "tests/support/fakes.h"
#include "tests/support/test_field.h"
#include "window/field_painter.h"
#include "window/frame_pacer.h"
#include "window_core/field.h"
#include "window_core/form_description.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace window {
namespace {

constexpr int width = 680;
constexpr int height = 420;

// The rules on a field painted into images: one repainted only where the field says it
// changed, as the window does, and one repainted whole every time.
class FieldPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        field.placeLabels(form::designDotsPerInch, form::designTextHeight);
        field.setScrollBarThickness(16);
        field.resize(width, height);
        game.FormCreate();
        field.layOutScrollBars();
        font.setPixelSize(11);
        // Antialiased text blends a shade apart in different formats; the frames should not.
        font.setStyleStrategy(QFont::NoAntialias);
        incremental.fill(0xFFFF00FFU);
        repaint(incremental, regionOf(field.takeDirtyArea(), QRect(0, 0, width, height)));
    }

    void repaint(QImage& image, const QRegion& region,
                 const std::function<void(QPainter&)>& prepare = {}) const {
        QPainter painter(&image);
        if (prepare) {
            prepare(painter);
        }
        paintField(painter, region, field, font, QApplication::palette());
    }
    [[nodiscard]] QImage whole(QImage::Format format,
                               const std::function<void(QPainter&)>& prepare = {}) const {
        QImage image(width, height, format);
        // What the painter blends onto, where it is set to blend.
        image.fill(QColor(0x33, 0x66, 0x99));
        repaint(image, QRegion(0, 0, width, height), prepare);
        return image.convertToFormat(QImage::Format_RGB32);
    }
    void launch(const std::vector<std::pair<std::int32_t, std::int32_t>>& places) {
        for (const auto& [left, top] : places) {
            random.script.insert(random.script.end(), {40, 120, 200, left, top - 1});
        }
        game.pullClick();
    }

    Field field{testing::fixedWidthText()};
    rules::testing::ScriptedRandom random;
    rules::Game game{field, random};
    QFont font{QStringLiteral("DejaVu Sans")};
    QImage incremental{width, height, QImage::Format_RGB32};
};

struct Step {
    std::string name;
    std::function<void()> apply;
};

// Painting only what changed onto the previous frame must leave exactly the frame that a
// whole repaint gives: no trail of a moved or removed target, no stale text.
TEST_F(FieldPainterTest, RepaintingWhatChangedLeavesTheWholeFrame) {
    using Places = std::vector<std::pair<std::int32_t, std::int32_t>>;
    const Places overTheTexts{{10, 10}, {200, 100}, {205, 104}, {400, 300}, {600, 200}};
    const Places belowTheField{{50, 500}, {60, 500}, {70, 500}, {80, 500}, {90, 500}};
    const std::vector<Step> steps{
        {"a volley, one target over the texts", [&] { launch(overTheTexts); }},
        {"a tick", [this] { game.movetimerTimer(); }},
        {"another tick", [this] { game.movetimerTimer(); }},
        {"a miss that widens its text",
         [this] {
             for (int i = 0; i < 10; ++i) {
                 game.FormClick();
             }
         }},
        {"a hit and its recolour",
         [this] {
             random.script.insert(random.script.end(), {1, 2, 3});
             game.vanilla(field.elements().topmostAt(212, 104).target);
         }},
        {"a tick after the hit", [this] { game.movetimerTimer(); }},
        {"a volley below the field, and the scroll bar it brings", [&] { launch(belowTheField); }},
        {"a scroll", [this] { field.scrollTo(ScrollAxis::vertical, 30); }},
        {"a tick while scrolled", [this] { game.movetimerTimer(); }},
    };
    for (const Step& step : steps) {
        step.apply();
        field.layOutScrollBars();
        repaint(incremental, regionOf(field.takeDirtyArea(), QRect(0, 0, width, height)));
        EXPECT_EQ(incremental, whole(QImage::Format_RGB32)) << "after " << step.name;
    }
}

TEST_F(FieldPainterTest, PixelsOutsideTheRegionAreLeftAlone) {
    launch({{100, 100}, {130, 100}, {300, 200}, {330, 200}, {500, 300}});
    field.layOutScrollBars();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFFFF00FFU);
    // The second rectangle cuts a target in two; the targets beside it share its rows but
    // none of its columns.
    const QRegion region =
        QRegion(90, 90, 60, 30) + QRegion(310, 195, 5, 20) + QRegion(400, 195, 10, 10);
    repaint(image, region);
    const QImage reference = whole(QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb expected =
                region.contains(QPoint(x, y)) ? reference.pixel(x, y) : 0xFFFF00FFU;
            ASSERT_EQ(image.pixel(x, y), expected) << "at " << x << ", " << y;
        }
    }
}

// A device whose pixels cannot be written straight takes the painter's way to the same frame.
TEST_F(FieldPainterTest, EveryDeviceFormatGetsTheSameFrame) {
    launch({{-5, 10}, {200, 100}, {675, 104}, {400, 415}, {600, 200}});
    field.layOutScrollBars();
    EXPECT_EQ(whole(QImage::Format_RGBX8888), whole(QImage::Format_RGB32));
    EXPECT_EQ(whole(QImage::Format_ARGB32_Premultiplied), whole(QImage::Format_RGB32));
}

struct PainterState {
    std::string name;
    std::function<void(QPainter&)> prepare;
};

// Pixels written straight would ignore what the caller set on the painter; where it changes
// the frame, a backing store's image must get the frame that the painter's own fills give.
TEST_F(FieldPainterTest, APainterSetToChangeTheFillsGetsTheFramesOfItsFills) {
    launch({{-5, 10}, {200, 100}, {675, 104}, {400, 415}, {600, 200}});
    field.layOutScrollBars();
    const std::vector<PainterState> states{
        {"moved by half a pixel right and down", [](QPainter& p) { p.translate(0.5, 0.5); }},
        {"moved by half a pixel left and up", [](QPainter& p) { p.translate(-0.5, -0.5); }},
        {"half opaque", [](QPainter& p) { p.setOpacity(0.5); }},
        {"multiplying",
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
    };
    for (const PainterState& state : states) {
        EXPECT_EQ(whole(QImage::Format_RGB32, state.prepare),
                  whole(QImage::Format_RGBX8888, state.prepare))
            << "with the painter " << state.name;
    }
}

// The canvas a field is painted on stands below the menu bar, so the painter reaches it
// through an offset into the window's pixels; the frame must land there and nowhere else.
class OffsetCanvas final : public QWidget {
public:
    OffsetCanvas(const Field& field, const QFont& font, QWidget* parent)
        : QWidget(parent)
        , field_(field)
        , font_(font) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        paintField(painter, event->region(), field_, font_, QApplication::palette());
    }

private:
    const Field& field_;
    QFont font_;
};

TEST_F(FieldPainterTest, ACanvasBelowTheMenuBarGetsTheFrameAtItsOwnPlace) {
    launch({{0, 1}, {200, 100}, {665, 104}, {400, 410}, {600, 200}});
    field.layOutScrollBars();
    const QImage reference = whole(QImage::Format_RGB32);
    constexpr int menuBar = 23;
    constexpr QRgb outside = 0xFFFF00FFU;

    QWidget window;
    window.resize(width + 7, height + menuBar + 5);
    auto* canvas = new OffsetCanvas(field, font, &window);
    canvas->setGeometry(0, menuBar, width, height);
    QImage windowPixels(window.size(), QImage::Format_RGB32);
    windowPixels.fill(outside);
    // Only the canvas paints: the window's own background would hide what spills over.
    window.setAttribute(Qt::WA_NoSystemBackground);
    canvas->render(&windowPixels, QPoint(0, menuBar));
    EXPECT_EQ(windowPixels.copy(0, menuBar, width, height), reference);
    for (int y = 0; y < windowPixels.height(); ++y) {
        for (int x = 0; x < windowPixels.width(); ++x) {
            if (!QRect(0, menuBar, width, height).contains(x, y)) {
                ASSERT_EQ(windowPixels.pixel(x, y), outside) << "at " << x << ", " << y;
            }
        }
    }

    // A translated painter, as a backing store's is, with a region that cuts targets.
    QImage shifted(width + 3, height + menuBar, QImage::Format_RGB32);
    shifted.fill(outside);
    const QRegion region =
        QRegion(190, 95, 40, 12) + QRegion(0, 0, 30, 30) + QRegion(660, 100, 20, 8);
    {
        QPainter painter(&shifted);
        painter.translate(3, menuBar);
        paintField(painter, region, field, font, QApplication::palette());
    }
    for (int y = 0; y < shifted.height(); ++y) {
        for (int x = 0; x < shifted.width(); ++x) {
            const QPoint inField(x - 3, y - menuBar);
            const QRgb expected =
                region.contains(inField) ? reference.pixelColor(inField).rgb() : outside;
            ASSERT_EQ(shifted.pixel(x, y), expected) << "at " << x << ", " << y;
        }
    }
}

} // namespace
} // namespace window
