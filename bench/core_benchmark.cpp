#include "bench/bench_field.h"
#include "rules/target.h"
#include "window_core/pointer_router.h"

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
    bench::FilledField filled(state.range(0), wideField, 420);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        filled.session.tick();
    }
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    const auto targets = static_cast<double>(filled.field().elements().targetCount());
    state.counters["ns_per_target"] =
        elapsed.count() / (static_cast<double>(state.iterations()) * targets);
    state.counters["bytes_per_target"] =
        static_cast<double>(filled.field().elements().bytesHeldForTargets()) / targets;
}
// A fixed count of ticks for the smallest field, so that its targets cannot fly out.
BENCHMARK(tick)->Arg(10)->Iterations(200'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(tick)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A left press and release on the empty field: the search passes every target.
void pressOnEmptyField(benchmark::State& state) {
    bench::FilledField filled(state.range(0), 680, 420);
    const window::PointerEvent event{window::MouseButton::left, 600, 400};
    for (auto _ : state) {
        (void)filled.session.press(event);
        if (filled.session.release(event).kind == window::PointerOutcome::Kind::miss) {
            filled.session.miss();
        }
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
        const window::PointerOutcome outcome = filled->session.press(event);
        if (outcome.kind == window::PointerOutcome::Kind::hit) {
            filled->session.hit(outcome.target);
        }
    }
    state.counters["hits"] = static_cast<double>(filled->session.score().hitcount);
}
BENCHMARK(pressThatHits)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The hit handler alone on the newest target, whose id is known, so no search is involved.
void hitHandler(benchmark::State& state) {
    bench::FilledField filled(state.range(0), 680, 420);
    for (auto _ : state) {
        state.PauseTiming();
        filled.session.pull();
        const rules::TargetId id = filled.field().elements().newestTarget();
        state.ResumeTiming();
        filled.session.hit(id);
    }
}
BENCHMARK(hitHandler)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
