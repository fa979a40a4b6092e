#include "bench/bench_field.h"
#include "rules/game.h"
#include "rules/random_source.h"
#include "rules/target.h"
#include "window/field_painter.h"
#include "window/frame_pacer.h"
#include "window/tair.h"
#include "window_core/form_description.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QString>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

namespace {

constexpr int clientWidth = 680;
constexpr int clientHeight = 420;

QFont labelFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

// The backing store's own format, whose pixels the field painter writes itself, and one
// that it leaves to the painter's fills. Both hold a pixel in one 32-bit word, and the raster
// engine fills both with the same word-filling routine, the colour converted once a fill, so
// the second stands in for the painter's fills on the backing store.
constexpr QImage::Format directWrites = QImage::Format_RGB32;
constexpr QImage::Format painterFills = QImage::Format_RGBX8888;

// From a few targets to the crowd the game is made to hold.
void targetCounts(benchmark::internal::Benchmark* run) {
    run->Arg(10)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
}

// Paints `region` of the field, as the canvas does, into an image of the window's size.
void paintRegion(benchmark::State& state, const bench::FilledField& filled, const QRegion& region,
                 QImage::Format format) {
    QImage image(clientWidth, clientHeight, format);
    const QFont font = labelFont();
    const QPalette palette = QApplication::palette();
    for (auto _ : state) {
        QPainter painter(&image);
        window::paintField(painter, region, filled.field(), font, palette);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// One whole frame through the game's own paint code.
void paintFrame(benchmark::State& state, QImage::Format format) {
    const bench::FilledField filled(state.range(0), clientWidth, clientHeight);
    paintRegion(state, filled, QRegion(0, 0, clientWidth, clientHeight), format);
}
BENCHMARK_CAPTURE(paintFrame, directWrites, directWrites)->Apply(targetCounts);
BENCHMARK_CAPTURE(paintFrame, painterFills, painterFills)->Apply(targetCounts);

// The frame after a tick with one volley in flight: only what the tick changed, the areas
// the targets left and the areas they now cover. Past DirtyArea::rectangleLimit moved
// targets a tick repaints the whole field, as paintFrame does.
void paintVolleyTick(benchmark::State& state, QImage::Format format) {
    bench::FilledField filled(rules::Game::targetsPerVolley, clientWidth, clientHeight);
    filled.session.takeChanges();
    filled.session.tick();
    const QRegion region = window::regionOf(filled.session.takeChanges().dirty,
                                            QRect(0, 0, clientWidth, clientHeight));
    state.counters["pixels"] = static_cast<double>(
        std::accumulate(region.begin(), region.end(), 0, [](int sum, const QRect& rect) {
            return sum + (rect.width() * rect.height());
        }));
    paintRegion(state, filled, region, format);
}
BENCHMARK_CAPTURE(paintVolleyTick, directWrites, directWrites)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paintVolleyTick, painterFills, painterFills)->Unit(benchmark::kMicrosecond);

// The game's own window repainting its whole field through the platform's backing store.
void repaintWindow(benchmark::State& state) {
    window::Tair window(std::make_unique<rules::ClockSeededRandom>());
    window.show();
    for (std::int64_t launched = 0; launched < state.range(0);
         launched += rules::Game::targetsPerVolley) {
        window.pullClick();
    }
    QCoreApplication::processEvents();
    QWidget* canvas = window.view()->canvas();
    // The loop runs no events, so no tick moves the targets while it measures.
    for (auto _ : state) {
        canvas->repaint();
    }
}
BENCHMARK(repaintWindow)->Apply(targetCounts);

// The floor: the background and the same rectangles written straight into the pixels,
// with no text, no clipping logic and no per-target calls.
void paintFloor(benchmark::State& state) {
    const bench::FilledField filled(state.range(0), clientWidth, clientHeight);
    std::vector<rules::TTarget> targets;
    filled.field().elements().forEachTargetOldestFirst(
        [&targets](const rules::TTarget& target) { targets.push_back(target); });
    QImage image(clientWidth + 40, clientHeight + 20, QImage::Format_RGB32);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): RGB32 rows are QRgb words
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const auto stride = image.bytesPerLine() / static_cast<std::int64_t>(sizeof(QRgb));
    for (auto _ : state) {
        image.fill(0xFFF0F0F0U);
        for (const rules::TTarget& target : targets) {
            QRgb* row = bits + (target.top * stride) + target.left;
            const QRgb fill = target.colour.packedRgb() | 0xFF000000U;
            std::fill_n(row, 20, 0xFF000000U);
            for (int y = 1; y < 9; ++y) {
                QRgb* inner = row + (y * stride);
                inner[0] = 0xFF000000U;
                std::fill_n(inner + 1, 18, fill);
                inner[19] = 0xFF000000U;
            }
            std::fill_n(row + (9 * stride), 20, 0xFF000000U);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(paintFloor)->Apply(targetCounts);

// The game's tick with its layout, beside the peer a direct port would be: a widget per
// target, each moved on every tick.
void tickPainted(benchmark::State& state) {
    bench::FilledField filled(state.range(0), 16'000'000, clientHeight);
    for (auto _ : state) {
        filled.session.tick();
    }
}
BENCHMARK(tickPainted)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void tickWidgetPerTarget(benchmark::State& state) {
    QWidget field;
    field.resize(clientWidth, clientHeight);
    std::vector<QWidget*> targets;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        auto* target = new QWidget(&field);
        target->setGeometry(static_cast<int>(i % 340), static_cast<int>(1 + (i % 410)), 20, 10);
        targets.push_back(target);
    }
    field.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        // Wrap the places so that widgets stay on the field, as the game's would until dropped.
        step = (step + 5) % 300;
        for (QWidget* target : targets) {
            target->move(step + (target->y() % 40), target->y());
        }
        QCoreApplication::processEvents();
    }
}
BENCHMARK(tickWidgetPerTarget)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Waits for the first paint of `watched` after `window` is shown.
class FirstPaint final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

template <class Build>
void startUp(benchmark::State& state, Build build) {
    for (auto _ : state) {
        FirstPaint watcher;
        auto [window, surface] = build();
        surface->installEventFilter(&watcher);
        window->show();
        while (!watcher.painted) {
            QCoreApplication::processEvents();
        }
        state.PauseTiming();
        surface->removeEventFilter(&watcher);
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void startUpTair(benchmark::State& state) {
    startUp(state, [] {
        auto window = std::make_unique<window::Tair>(std::make_unique<rules::ClockSeededRandom>());
        QWidget* surface = window->view()->canvas();
        return std::pair<std::unique_ptr<QMainWindow>, QWidget*>(std::move(window), surface);
    });
}
BENCHMARK(startUpTair)->Unit(benchmark::kMillisecond);

void startUpBareMainWindow(benchmark::State& state) {
    startUp(state, [] {
        auto window = std::make_unique<QMainWindow>();
        window->setWindowTitle(QString::fromUtf8(
            window::form::caption.data(), static_cast<qsizetype>(window::form::caption.size())));
        window->resize(window::form::outerWidth, window::form::outerHeight);
        window->menuBar()->addAction(QStringLiteral("&new"));
        window->menuBar()->addAction(QStringLiteral("&pull"));
        auto* surface = new QWidget(window.get());
        window->setCentralWidget(surface);
        return std::pair<std::unique_ptr<QMainWindow>, QWidget*>(std::move(window), surface);
    });
}
BENCHMARK(startUpBareMainWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    const QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
