// Plays the core as the window wires it, with events decoded from the fuzzer's bytes, and
// stops at the first event after which the field, the counts or the shots break the rules.

#include "rules/random_source.h"
#include "rules/target.h"
#include "tests/support/checked_session.h"
#include "window_core/field.h"
#include "window_core/pointer_router.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

namespace {

using window::MouseButton;
using window::PointerEvent;
using window::ScrollAxis;

// Events are read from the front of the input; draws, when the input asks for them to be
// scripted, from the back, so that the fuzzer can place targets where its presses land.
class InputBytes {
public:
    InputBytes(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , back_(size) {}

    [[nodiscard]] bool empty() const { return front_ >= back_; }
    [[nodiscard]] std::size_t remaining() const { return back_ - front_; }

    std::uint8_t front() { return empty() ? 0 : data_[front_++]; }
    std::uint8_t back() { return empty() ? 0 : data_[--back_]; }

    std::uint16_t front16() {
        const auto low = front();
        return static_cast<std::uint16_t>(low | front() << 8U);
    }
    std::uint32_t front24() {
        const std::uint32_t low = front16();
        return low | static_cast<std::uint32_t>(front()) << 16U;
    }
    std::uint32_t front32() {
        const std::uint32_t low = front16();
        return low | static_cast<std::uint32_t>(front16()) << 16U;
    }
    std::uint32_t back32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = value << 8U | back();
        }
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t front_ = 0;
    std::size_t back_;
};

// Scripted draws while the input lasts, then the game's own generator.
class InputDraws final : public rules::RandomSource {
public:
    InputDraws(InputBytes& bytes, bool scripted, std::uint64_t seed)
        : bytes_(bytes)
        , scripted_(scripted) {
        engine_.seed(seed);
    }

    void seedFromClock() override {}
    std::int32_t drawBelow(std::int32_t bound) override {
        if (!scripted_ || bytes_.remaining() < 4) {
            return engine_.drawBelow(bound);
        }
        const std::uint32_t raw = bytes_.back32();
        return bound <= 0 ? 0 : static_cast<std::int32_t>(raw % static_cast<std::uint32_t>(bound));
    }

private:
    InputBytes& bytes_;
    bool scripted_;
    rules::ClockSeededRandom engine_;
};

std::int16_t toPointer(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

PointerEvent pointerEvent(std::uint8_t how, std::int16_t x, std::int16_t y) {
    PointerEvent event;
    event.button = static_cast<MouseButton>(how & 3U);
    event.doubleClick = (how & 4U) != 0;
    event.x = x;
    event.y = y;
    return event;
}

// A place on the field, by fractions of its width and height in 256ths.
PointerEvent fieldEvent(const window::checked::CheckedSession& session, std::uint8_t how,
                        std::uint8_t x, std::uint8_t y) {
    const std::int64_t width = session.field().fieldWidth();
    const std::int64_t height = session.field().fieldHeight();
    return pointerEvent(how, toPointer(width * x / 256), toPointer(height * y / 256));
}

void resize(window::checked::CheckedSession& session, InputBytes& bytes) {
    switch (bytes.front() % 7) {
    case 0:
        session.resize(0, 0);
        break;
    case 1:
        session.resize(1, 1);
        break;
    case 2: // lower than a target
        session.resize(bytes.front16(), bytes.front() % 10);
        break;
    case 3:
        session.resize(680, 420);
        break;
    case 4: // up to the largest size a window system allows
        session.resize(static_cast<std::int32_t>(bytes.front24()),
                       static_cast<std::int32_t>(bytes.front24()));
        break;
    case 5:
        session.resize(bytes.front16(), bytes.front16());
        break;
    default:
        session.resize(bytes.front() % 64, bytes.front() % 64);
        break;
    }
}

// Aims at a target the model knows, a little past its edges too, so that hits are common;
// with none in flight, at a place on the field, where a click is a miss.
PointerEvent aimedEvent(const window::checked::CheckedSession& session, InputBytes& bytes) {
    const std::uint8_t how = bytes.front();
    const std::size_t count = session.targetCount();
    const std::uint8_t which = bytes.front();
    const std::uint8_t across = bytes.front();
    const std::uint8_t down = bytes.front();
    if (count == 0) {
        return fieldEvent(session, how, across, down);
    }
    const int dx = (across % 24) - 2;
    const int dy = (down % 14) - 2;
    const rules::TTarget& target = session.targetInFlight(which % count);
    return pointerEvent(how, toPointer(std::int64_t{target.left} + dx),
                        toPointer(std::int64_t{target.top} + dy));
}

// A left click somewhere on the field, which is a miss wherever no target or text is;
// marked as the second of a double-click where the input says so.
void fieldClick(window::checked::CheckedSession& session, InputBytes& bytes) {
    const std::uint8_t how = bytes.front();
    const std::uint8_t x = bytes.front();
    const PointerEvent event =
        fieldEvent(session, static_cast<std::uint8_t>(how & ~3U), x, bytes.front());
    session.press(event);
    session.release(event);
}

// A plain left click on a spot of the field where the model has nothing, near one of its
// corners or edges, chosen without reading the input; false when every spot is taken.
bool missClick(window::checked::CheckedSession& session) {
    const std::int32_t width = session.field().fieldWidth();
    const std::int32_t height = session.field().fieldHeight();
    if (width <= 0 || height <= 0) {
        return false;
    }
    const std::array<std::pair<std::int32_t, std::int32_t>, 5> spots{{{width - 1, height - 1},
                                                                      {width - 1, 0},
                                                                      {0, height - 1},
                                                                      {width / 2, height - 1},
                                                                      {width - 1, height / 2}}};
    for (const auto& [x, y] : spots) {
        const PointerEvent event = pointerEvent(0, toPointer(x), toPointer(y));
        if (session.emptyAt(event.x, event.y)) {
            session.press(event);
            session.release(event);
            return true;
        }
    }
    return false;
}

// A press and a release at the same place, as a player's click.
void aimedClick(window::checked::CheckedSession& session, InputBytes& bytes) {
    const PointerEvent event = aimedEvent(session, bytes);
    session.press(event);
    session.release(event);
}

void playEvent(std::uint8_t opcode, InputBytes& bytes, window::checked::CheckedSession& session) {
    switch (opcode % 16) {
    case 0:
    case 1:
        session.pull();
        break;
    case 2:
        session.startNew();
        break;
    case 3:
        session.tick();
        break;
    case 4: {
        // Short runs, so that shots are not drowned in ticks; a volley crosses the
        // design field in 35 of them.
        const int ticks = 1 + (bytes.front() % 4);
        for (int i = 0; i < ticks; ++i) {
            session.tick();
        }
        break;
    }
    case 5: {
        const std::uint8_t how = bytes.front();
        const auto x = static_cast<std::int16_t>(bytes.front16());
        session.press(pointerEvent(how, x, static_cast<std::int16_t>(bytes.front16())));
        break;
    }
    case 6: {
        const std::uint8_t how = bytes.front();
        const auto x = static_cast<std::int16_t>(bytes.front16());
        session.release(pointerEvent(how, x, static_cast<std::int16_t>(bytes.front16())));
        break;
    }
    case 7:
    case 11:
        session.press(aimedEvent(session, bytes));
        break;
    case 8:
    case 12:
    case 13:
        aimedClick(session, bytes);
        break;
    case 9:
        resize(session, bytes);
        break;
    case 10: {
        const ScrollAxis axis =
            (bytes.front() & 1U) != 0 ? ScrollAxis::vertical : ScrollAxis::horizontal;
        session.scrollTo(axis, static_cast<std::int32_t>(bytes.front32()));
        break;
    }
    default:
        fieldClick(session, bytes);
        break;
    }
}

// Opcodes 0 to 10 keep the meaning that the seed corpus was written for. An opcode byte of
// 64 or more, which the seeds never have, is followed by a click aimed at a target, so that
// shots keep up with the volleys and ticks that the fuzzer's mutations favour.
//
// Coverage rewards a loop for running more often, so the fuzzer's inputs drift towards
// volleys and ticks; whenever fewer than one event in eight has been a hit or a miss, a click
// on an empty spot of the field follows as well. It reads nothing of the input, so that the
// seeds' bytes keep their meaning. Returns how many clicks were added that way.
std::uint64_t playEvents(InputBytes& bytes, window::checked::CheckedSession& session) {
    std::uint64_t added = 0;
    while (!bytes.empty()) {
        const std::uint8_t opcode = bytes.front();
        playEvent(opcode, bytes, session);
        if (opcode >= 64) {
            aimedClick(session, bytes);
        }
        const auto& counts = session.counts();
        if ((counts.hits + counts.misses) * 8 < counts.events() && missClick(session)) {
            ++added;
        }
    }
    return added;
}

// With VELLISK_FUZZ_STATS set, the run ends with one line of how many events were checked,
// how fast, and what they were, so that a change to the decoder or the checks can be weighed.
class RunStats {
public:
    RunStats()
        : enabled_(std::getenv("VELLISK_FUZZ_STATS") != nullptr)
        , start_(std::chrono::steady_clock::now())
        , startCpu_(std::clock()) {}
    RunStats(const RunStats&) = delete;
    RunStats& operator=(const RunStats&) = delete;
    RunStats(RunStats&&) = delete;
    RunStats& operator=(RunStats&&) = delete;

    ~RunStats() {
        if (!enabled_) {
            return;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
        const double seconds = std::max(elapsed.count(), 1e-9);
        // On a shared machine the processor time is the fairer measure of one core's work.
        const double cpuSeconds =
            std::max(static_cast<double>(std::clock() - startCpu_) / CLOCKS_PER_SEC, 1e-9);
        const std::uint64_t events = total_.events();
        const auto share = [&](std::uint64_t part) {
            return events == 0 ? 0.0
                               : 100.0 * static_cast<double>(part) / static_cast<double>(events);
        };
        std::ostringstream line;
        line << std::fixed << std::setprecision(1) << "fuzz stats: " << inputs_ << " inputs, "
             << events << " events in " << seconds << " s (" << cpuSeconds << " s of processor), "
             << std::setprecision(0) << static_cast<double>(events) / seconds << " events/s, "
             << static_cast<double>(events) / cpuSeconds << " per processor second, "
             << std::scientific << std::setprecision(2)
             << static_cast<double>(events) / cpuSeconds * 3600.0 << " per processor hour"
             << std::fixed << std::setprecision(1) << "; pull " << share(total_.pulls) << "%, new "
             << share(total_.news) << "%, tick " << share(total_.ticks) << "%, press "
             << share(total_.presses) << "%, release " << share(total_.releases) << "%, resize "
             << share(total_.resizes) << "%, scroll " << share(total_.scrolls) << "%; hits "
             << share(total_.hits) << "%, misses " << share(total_.misses) << "%, together "
             << share(total_.hits + total_.misses) << "%; clicks added for the share of shots "
             << share(2 * addedClicks_) << "%\n";
        std::cerr << line.str();
    }

    void add(const window::checked::CheckedSession::EventCounts& counts,
             std::uint64_t addedClicks) {
        ++inputs_;
        addedClicks_ += addedClicks;
        total_.pulls += counts.pulls;
        total_.news += counts.news;
        total_.ticks += counts.ticks;
        total_.presses += counts.presses;
        total_.releases += counts.releases;
        total_.resizes += counts.resizes;
        total_.scrolls += counts.scrolls;
        total_.hits += counts.hits;
        total_.misses += counts.misses;
    }

private:
    bool enabled_;
    std::chrono::steady_clock::time_point start_;
    std::clock_t startCpu_;
    std::uint64_t inputs_ = 0;
    std::uint64_t addedClicks_ = 0;
    window::checked::CheckedSession::EventCounts total_;
};

RunStats& runStats() {
    static RunStats stats;
    return stats;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputBytes bytes(data, size);
    const std::int32_t thickness = bytes.front() % 48;
    const bool scripted = (bytes.front() & 1U) != 0;
    std::uint64_t seed = 0;
    for (int i = 0; i < 8; ++i) {
        seed = seed << 8U | bytes.front();
    }
    InputDraws draws(bytes, scripted, seed);
    window::checked::CheckedSession session(
        draws,
        [](const std::string& violation) {
            std::cerr << "rule broken: " << violation << '\n';
            std::abort();
        },
        thickness);
    const std::uint64_t added = playEvents(bytes, session);
    runStats().add(session.counts(), added);
    return 0;
}
