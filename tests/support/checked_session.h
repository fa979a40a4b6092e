#pragma once

#include "rules/game.h"
#include "rules/random_source.h"
#include "window_core/field.h"
#include "window_core/pointer_router.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace window::checked {

// The game's own session, the one the window runs, driven one event at a time. Beside it runs a
// model of what every event must do, kept from the rules alone; after each event and its scroll-bar
// layout the field, the counts and the shots are compared with the model, and every difference is
// reported to the violation handler.
class CheckedSession {
public:
    using ViolationHandler = std::function<void(const std::string&)>;

    // The events checked so far, by kind, and the shots among them that scored.
    struct EventCounts {
        std::uint64_t pulls = 0;
        std::uint64_t news = 0;
        std::uint64_t ticks = 0;
        std::uint64_t presses = 0;
        std::uint64_t releases = 0;
        std::uint64_t resizes = 0;
        std::uint64_t scrolls = 0;
        std::uint64_t hits = 0;
        std::uint64_t misses = 0;

        [[nodiscard]] std::uint64_t events() const {
            return pulls + news + ticks + presses + releases + resizes + scrolls;
        }
    };

    // The draws come from `random`; the session never seeds it, so a run can be replayed.
    CheckedSession(rules::RandomSource& random, ViolationHandler onViolation,
                   std::int32_t scrollBarThickness = 16);
    ~CheckedSession();
    CheckedSession(const CheckedSession&) = delete;
    CheckedSession& operator=(const CheckedSession&) = delete;
    CheckedSession(CheckedSession&&) = delete;
    CheckedSession& operator=(CheckedSession&&) = delete;

    void pull();
    void startNew();
    void tick();
    void press(const PointerEvent& event);
    void release(const PointerEvent& event);
    void resize(std::int32_t width, std::int32_t height);
    void scrollTo(ScrollAxis axis, std::int32_t position);

    [[nodiscard]] const Field& field() const;
    [[nodiscard]] const rules::Score& score() const;
    // The model's targets in launch order, for aiming presses at them.
    [[nodiscard]] std::vector<TTarget> targetsInFlight() const;
    [[nodiscard]] std::size_t targetCount() const;
    // The model's target at `index` in launch order, below targetCount().
    [[nodiscard]] const TTarget& targetInFlight(std::size_t index) const;
    // Whether the model has nothing at the field point: no target and no text.
    [[nodiscard]] bool emptyAt(std::int32_t x, std::int32_t y) const;
    [[nodiscard]] std::size_t violations() const;
    [[nodiscard]] const EventCounts& counts() const;

private:
    class State;
    std::unique_ptr<State> state_;
};

} // namespace window::checked
