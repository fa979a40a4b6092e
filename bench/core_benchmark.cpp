#include "bench/bench_field.h"
#include "rules/target.h"
#include "tests/support/counting_allocation.h"
#include "window_core/pointer_router.h"
#include "window_core/stacking_list.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <ratio>
#include <utility>
#include <vector>

namespace {

// Wide enough that no target leaves while the benchmark runs.
constexpr std::int32_t wideField = 16'000'000;

void tick(benchmark::State& state) {
    const std::ptrdiff_t before = window::testing::bytesAllocated();
    bench::FilledField filled(state.range(0), wideField, 420);
    const std::ptrdiff_t held = window::testing::bytesAllocated() - before;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        filled.session.tick();
    }
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    const auto targets = static_cast<double>(filled.field().elements().targetCount());
    state.counters["ns_per_target"] =
        elapsed.count() / (static_cast<double>(state.iterations()) * targets);
    // All that the session holds on the heap, shared among its targets.
    state.counters["bytes_per_target"] = static_cast<double>(held) / targets;
}
// A fixed count of ticks for the smallest field, so that its targets cannot fly out.
BENCHMARK(tick)->Arg(10)->Iterations(200'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(tick)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A left press and release on the empty field: the search passes every target.
void pressOnEmptyField(benchmark::State& state) {
    bench::FilledField filled(state.range(0), 680, 420);
    const window::PointerEvent event{window::MouseButton::left, 600, 400};
    for (auto _ : state) {
        filled.session.press(event);
        filled.session.release(event);
    }
}
BENCHMARK(pressOnEmptyField)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A press that hits, aimed at targets in random stacking order, with the whole hit
// handler and the scroll-bar layout after it.
void pressThatHits(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    std::mt19937 order(7);
    std::unique_ptr<bench::FilledField> filled;
    std::size_t next = 0;
    std::vector<std::pair<std::int16_t, std::int16_t>> points;
    const auto refill = [&] {
        filled = std::make_unique<bench::FilledField>(count, 680, 420);
        points.clear();
        filled->field().elements().forEachTargetOldestFirst(
            [&points](const rules::TTarget& target) {
                points.emplace_back(static_cast<std::int16_t>(target.left + 3),
                                    static_cast<std::int16_t>(target.top + 3));
            });
        std::shuffle(points.begin(), points.end(), order);
        points.resize(points.size() / 4);
        next = 0;
    };
    refill();
    for (auto _ : state) {
        if (next == points.size()) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
        const window::PointerEvent event{window::MouseButton::right, points[next].first,
                                         points[next].second};
        ++next;
        filled->session.press(event);
    }
    state.counters["hits"] = static_cast<double>(filled->session.score().hitcount);
}
BENCHMARK(pressThatHits)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A press on the newest target, where it was drawn: the first the search tries there, so
// that the hit handler runs nearly alone.
void hitHandler(benchmark::State& state) {
    bench::FilledField filled(state.range(0), 680, 420);
    for (auto _ : state) {
        state.PauseTiming();
        filled.session.pull();
        const auto x = static_cast<std::int16_t>(filled.random.newestLeft());
        const auto y = static_cast<std::int16_t>(filled.random.newestTop());
        if (filled.field().elements().topmostAt(x, y).kind != window::Element::Kind::target) {
            state.SkipWithError("the newest target is not where it was drawn");
            break;
        }
        state.ResumeTiming();
        filled.session.press(window::PointerEvent{window::MouseButton::right, x, y});
    }
}
BENCHMARK(hitHandler)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
