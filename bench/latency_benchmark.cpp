// What a player feels: the time from a press on a target to the field's new background on the
// screen, and from a click on the empty field to the new misses text, beside a minimal Qt
// widget that recolours itself on a press (bench/recolour_on_press.cpp), all in one run.
//
//     build/default/bench/latency_benchmark
//     taskset -c 0,1 build/default/bench/latency_benchmark      # a small two-core machine
//
// It starts its own Xvfb, without a window manager, and runs the programs on it in turn. The
// press goes through XTest, timed just before the request leaves for the server; the screen
// is read from the server's frame buffer file every 0.2 ms, so that the figure ends when the
// new pixels are there. The targets fly, so a press aims at the centre of one as the screen
// shows it just then; one that the target has left by the time the press lands is a miss,
// which is not a sample but counted in "discarded", as is a click on the field that shows
// no new text, which a target flying in took. Each benchmark takes 40 samples, back to back
// and at a player's pace (pause_ms), and prints their median and 95th percentile in
// milliseconds (median_ms, p95_ms; "Time" is their mean); it prints figures and never fails
// on time.

#include "bench/desktop.h"
#include "bench/frame_buffer.h"
#include "bench/polling.h"
#include "bench/screen_reading.h"
#include "rules/field_operations.h"
#include "vellisk_version.h"
#include "window_core/form_description.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::Desktop;
using bench::FrameBuffer;
using bench::Rgb;
using bench::ScreenPoint;
using bench::ScreenRect;

constexpr int samples = 40;
// Far longer than any frame takes; a press that shows nothing by then missed.
constexpr std::chrono::seconds outcomeDeadline{2};
// A pull shows its targets, and a target leaves the texts, well within these.
constexpr std::chrono::seconds volleyDeadline{5};
constexpr std::chrono::seconds textsClearDeadline{20};
// The pointer drawn on the screen and the targets near it stay off the points read.
constexpr int pointerClearance = 40;
// Presses this far apart are never taken for a double-click.
constexpr int doubleClickDistance = 10;
// Room a target keeps to the right edge, where the bottom bar would come up for it.
constexpr int roomToFly = 150;
// The bars that a target at an edge brings up.
constexpr int barThickness = 20;

Desktop& desktop() {
    static Desktop shared;
    return shared;
}

// The sample of nearest rank to `share` of them, which is one that was measured.
double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values.at(std::max<std::size_t>(rank, 1) - 1);
}

// One sample an iteration, its figures in the counters. Not as repetitions with statistics:
// libbenchmark 1.7 crashes computing them when the first repetition failed.
//
// The argument is the pause after a sample's outcome shows before the next press. With none,
// each press lands just after the frame that the one before brought, sooner than any player
// presses again; with a quarter of a second, a quick player's pace, a press lands anywhere
// between the frames that the flying targets bring.
void latencySamples(benchmark::internal::Benchmark* run) {
    run->ArgName("pause_ms")
        ->Arg(0)
        ->Arg(250)
        ->Iterations(samples)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// The field lies below the menu bar, which ends in a line of its own colour.
std::optional<ScreenRect> fieldOf(const FrameBuffer& frame, ScreenRect client) {
    if (frame.visible(client) != client) {
        return std::nullopt;
    }
    const int column = client.right() - 5;
    const Rgb top = frame.pixel(column, client.top);
    for (int y = client.top; y < client.top + (client.height / 2); ++y) {
        if (frame.pixel(column, y) != top) {
            return ScreenRect{client.left, y + 1, client.width, client.bottom() - y - 1};
        }
    }
    return std::nullopt;
}

// The field without its bars, where the background shows.
ScreenRect openField(ScreenRect field) {
    return {field.left, field.top, field.width - barThickness, field.height - barThickness};
}

// Where the misses text stands, as the form lays it out, wide enough for any count.
ScreenRect missesText(ScreenRect field) {
    constexpr int textWidth = 160;
    const auto& place =
        window::form::labels.at(window::form::labelIndex(rules::ScoreLabel::misses));
    return {field.left, field.top + place.top - 2, textWidth, window::form::designTextHeight + 4};
}

// Whether a program has painted over the part of its window that `area` shows, which held
// the empty screen until then.
bool paintedOver(const FrameBuffer& frame, ScreenRect area) {
    const std::optional<Rgb> colour = bench::colourOfMost(frame, bench::spreadPoints(area, {}, 0));
    return colour && *colour != desktop().rootColour();
}

ScreenRect showGame() {
    Desktop& shared = desktop();
    shared.show(VELLISK_GAME_PROGRAM, std::string(vellisk::version::caption),
                [](const FrameBuffer& frame, ScreenRect client) {
                    const std::optional<ScreenRect> field = fieldOf(frame, client);
                    return field && paintedOver(frame, openField(*field));
                });
    const std::optional<ScreenRect> field = fieldOf(shared.frame(), shared.client());
    if (!field) {
        throw std::runtime_error("the game's menu bar has gone");
    }
    return *field;
}

// Types "pull" until `shown` gives something, and returns that. Qt takes the keyboard
// focus a moment after the server gives it, and drops the keys typed before.
template <typename Shown>
auto pullUntil(Shown shown) -> decltype(shown()) {
    constexpr std::chrono::seconds typedAgain{1};
    const Clock::time_point end = Clock::now() + volleyDeadline;
    while (Clock::now() < end) {
        desktop().input().typeWithAlt("p");
        if (auto answer = bench::pollUntil(typedAgain, shown)) {
            return answer;
        }
    }
    throw std::runtime_error("\"pull\" showed no target");
}

bool near(ScreenPoint a, ScreenPoint b, int distance) {
    return std::abs(a.x - b.x) < distance && std::abs(a.y - b.y) < distance;
}

// The centre of a whole target with room to fly on, away from the last press.
std::optional<ScreenPoint> targetToPress(ScreenRect field, ScreenPoint lastPress) {
    for (const ScreenRect& target : bench::wholeTargets(desktop().frame(), openField(field))) {
        const ScreenPoint centre{target.left + (target.width / 2),
                                 target.top + (target.height / 2)};
        if (target.right() + roomToFly < field.right() &&
            !near(centre, lastPress, doubleClickDistance)) {
            return centre;
        }
    }
    return std::nullopt;
}

// Presses at `point` and times it until the background where `area` shows changes colour;
// nothing when it does not, as for a press that missed.
std::optional<double> pressToNewBackground(ScreenPoint point, ScreenRect area) {
    const bench::XInput& input = desktop().input();
    input.movePointer(point);
    const std::vector<ScreenPoint> points = bench::spreadPoints(area, point, pointerClearance);
    const std::optional<Rgb> before = bench::colourOfMost(desktop().frame(), points);
    if (!before) {
        return std::nullopt;
    }
    const Clock::time_point pressed = input.press();
    const std::optional<Clock::time_point> shown =
        bench::pollUntil(outcomeDeadline, [&]() -> std::optional<Clock::time_point> {
            const std::optional<Rgb> colour = bench::colourOfMost(desktop().frame(), points);
            return colour && *colour != *before ? std::optional(Clock::now()) : std::nullopt;
        });
    input.release();
    if (!shown) {
        return std::nullopt;
    }
    return std::chrono::duration<double>(*shown - pressed).count();
}

// Takes a sample an iteration, trying again where a try gives no figure, and counts those.
template <typename Sample>
void measure(benchmark::State& state, Sample sample) {
    const std::chrono::milliseconds pause{state.range(0)};
    std::vector<double> milliseconds;
    int discarded = 0;
    Clock::time_point lastShown = Clock::now();
    try {
        for (auto _ : state) {
            std::this_thread::sleep_until(lastShown + pause);
            constexpr int mostTriesInARow = 20;
            int tries = 0;
            std::optional<double> seconds;
            while (!(seconds = sample())) {
                if (++tries == mostTriesInARow) {
                    throw std::runtime_error(std::to_string(tries) +
                                             " tries in a row gave no figure");
                }
            }
            lastShown = Clock::now();
            discarded += tries;
            state.SetIterationTime(*seconds);
            milliseconds.push_back(*seconds * 1000);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["median_ms"] = percentile(milliseconds, 0.5);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
    state.counters["discarded"] = discarded;
}

void gameHitToNewBackground(benchmark::State& state) {
    static ScreenPoint lastPress{};
    measure(state, [] {
        const ScreenRect field = showGame();
        const auto pressable = [&] { return targetToPress(field, lastPress); };
        const std::optional<ScreenPoint> shown = pressable();
        lastPress = shown ? *shown : *pullUntil(pressable);
        return pressToNewBackground(lastPress, openField(field));
    });
}
BENCHMARK(gameHitToNewBackground)->Apply(latencySamples);

// A click on the empty field, where no target is near or on its way, spread over the right
// half of the field so that no two clicks in a row make a double-click.
std::optional<ScreenPoint> emptyPlace(ScreenRect field, ScreenPoint lastClick) {
    constexpr int spacing = 80;
    for (int y = field.top + spacing; y + spacing < field.bottom(); y += spacing) {
        for (int x = field.left + (field.width / 2); x + spacing < field.right(); x += spacing) {
            const ScreenPoint place{x, y};
            // Targets fly right, so the way in is on the left.
            const ScreenRect around{x - (2 * pointerClearance), y - pointerClearance,
                                    3 * pointerClearance, 2 * pointerClearance};
            if (!near(place, lastClick, doubleClickDistance) &&
                !bench::targetEdgeIn(desktop().frame(), around)) {
                return place;
            }
        }
    }
    return std::nullopt;
}

void gameMissToNewText(benchmark::State& state) {
    static ScreenPoint lastClick{};
    measure(state, []() -> std::optional<double> {
        const ScreenRect field = showGame();
        const FrameBuffer& frame = desktop().frame();
        // A volley in flight, as while playing.
        const auto flying = [&] { return bench::targetEdgeIn(frame, openField(field)); };
        if (!flying()) {
            pullUntil(flying);
        }
        const ScreenRect text = missesText(field);
        // No target over the text or on its way there while the figure is taken.
        const ScreenRect textRows{field.left, text.top - bench::targetHeight,
                                  text.width + bench::targetWidth,
                                  text.height + (2 * bench::targetHeight)};
        const std::optional<ScreenPoint> place =
            bench::pollUntil(textsClearDeadline, [&]() -> std::optional<ScreenPoint> {
                if (bench::targetEdgeIn(frame, textRows)) {
                    return std::nullopt;
                }
                return emptyPlace(field, lastClick);
            });
        if (!place) {
            throw std::runtime_error("no empty place to click, away from the targets");
        }
        lastClick = *place;
        desktop().input().movePointer(*place);
        const std::vector<Rgb> before = bench::pixelsOf(frame, text);
        const Clock::time_point clicked = desktop().input().click();
        if (!bench::pollUntil(outcomeDeadline,
                              [&] { return bench::pixelsOf(frame, text) != before; })) {
            return std::nullopt;
        }
        return std::chrono::duration<double>(Clock::now() - clicked).count();
    });
}
BENCHMARK(gameMissToNewText)->Apply(latencySamples);

void widgetPressToNewColour(benchmark::State& state) {
    static int turn = 0;
    measure(state, [] {
        Desktop& shared = desktop();
        shared.show(VELLISK_RECOLOUR_PROGRAM, "Recolour on press", paintedOver);
        const ScreenRect client = shared.client();
        // Round the centre, a little apart each time, as the targets stand in the game.
        constexpr int step = 20;
        ++turn;
        const ScreenPoint point{client.left + (client.width / 2) + (step * (turn % 5)),
                                client.top + (client.height / 2)};
        return pressToNewBackground(point, client);
    });
}
BENCHMARK(widgetPressToNewColour)->Apply(latencySamples);

} // namespace

BENCHMARK_MAIN();
