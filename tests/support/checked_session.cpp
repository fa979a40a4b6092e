#include "tests/support/checked_session.h"

#include "rules/colour.h"
#include "rules/game.h"
#include "rules/random_source.h"
#include "rules/wrapping.h"
#include "tests/support/test_field.h"
#include "window_core/field.h"
#include "window_core/form_description.h"
#include "window_core/pointer_router.h"
#include "window_core/session.h"
#include "window_core/stacking_list.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace window::checked {

namespace {

constexpr std::int32_t channelBound = 255;

// Every draw the game takes, with the bound it asked for, in order.
class RecordingRandom final : public rules::RandomSource {
public:
    struct Draw {
        std::int32_t bound;
        std::int32_t value;
    };

    explicit RecordingRandom(rules::RandomSource& inner)
        : inner_(inner) {
        // A volley's draws, the most an event takes, so that the record never grows later.
        draws.reserve(std::size_t{5} * rules::Game::targetsPerVolley);
    }

    // The caller seeds the source it hands in, so that a run replays; this only counts.
    void seedFromClock() override { ++seedings; }
    std::int32_t drawBelow(std::int32_t bound) override {
        const std::int32_t value = inner_.drawBelow(bound);
        draws.push_back({bound, value});
        return value;
    }

    std::vector<Draw> draws;
    int seedings = 0;

private:
    rules::RandomSource& inner_;
};

struct ModelTarget {
    // 0 until the field has shown which id it gave the target.
    TargetId id;
    TTarget target;
};

struct Point {
    std::int32_t x;
    std::int32_t y;
};

struct ModelLabel {
    std::int32_t left;
    std::int32_t top;
};

std::string describe(const TTarget& target) {
    std::ostringstream out;
    out << "(left " << target.left << ", top " << target.top << ", colour ";
    if (target.colour.isSystem()) {
        out << "system";
    } else {
        out << int{target.colour.red()} << "/" << int{target.colour.green()} << "/"
            << int{target.colour.blue()};
    }
    out << ")";
    return out.str();
}

std::string describe(const PointerOutcome& outcome) {
    switch (outcome.kind) {
    case PointerOutcome::Kind::hit:
        return "hit target " + std::to_string(outcome.target);
    case PointerOutcome::Kind::miss:
        return "missed";
    case PointerOutcome::Kind::nothing:
        break;
    }
    return "meant nothing";
}

std::string expectedText(ScoreLabel label, const rules::Score& score) {
    switch (label) {
    case ScoreLabel::hits:
        return "hits = " + std::to_string(score.hitcount);
    case ScoreLabel::targets:
        return "targets = " + std::to_string(score.targetcount);
    case ScoreLabel::misses:
        return "misses = " + std::to_string(score.misscount);
    }
    return {};
}

bool rectangleHolds(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
                    std::int64_t x, std::int64_t y) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

} // namespace

class CheckedSession::State {
public:
    State(rules::RandomSource& random, ViolationHandler onViolation, std::int32_t thickness)
        : onViolation_(std::move(onViolation))
        , random_(random)
        , thickness_(std::max(thickness, 0)) {
        // At the design resolution every label stands at its design place.
        for (const form::LabelPlace& place : form::labels) {
            labels_.at(form::labelIndex(place.label)) = ModelLabel{place.left, place.top};
        }
        beginEvent(EventName{"FormCreate"});
        session_.start(SessionStart{form::designDotsPerInch, form::designTextHeight, thickness_,
                                    outerWidth_, outerHeight_});
        if (random_.seedings != 1) {
            fail("FormCreate seeded the random source " + std::to_string(random_.seedings) +
                 " times");
        }
        expectDraws({});
        finishEvent();
    }

    void pull() {
        ++counts_.pulls;
        beginEvent(EventName{"pull"});
        const std::int32_t width = field().fieldWidth();
        const std::int32_t height = field().fieldHeight();
        session_.pull();

        std::array<std::int32_t, std::size_t{5} * rules::Game::targetsPerVolley> bounds{};
        for (std::size_t i = 0; i < bounds.size(); i += 5) {
            bounds.at(i) = bounds.at(i + 1) = bounds.at(i + 2) = channelBound;
            bounds.at(i + 3) = width / 2;
            bounds.at(i + 4) = rules::wrappingAdd(height, -TTarget::height);
        }
        if (expectDraws(bounds)) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(rules::Game::targetsPerVolley);
                 ++i) {
                const auto draw = [&](std::size_t k) { return random_.draws[(5 * i) + k].value; };
                TTarget expected;
                expected.colour = rules::Colour::fromRgb(static_cast<std::uint8_t>(draw(2)),
                                                         static_cast<std::uint8_t>(draw(1)),
                                                         static_cast<std::uint8_t>(draw(0)));
                expected.left = draw(3);
                expected.top = rules::wrappingAdd(draw(4), 1);
                targets_.push_back(ModelTarget{0, expected});
            }
        }
        score_.targetcount = rules::wrappingAdd(score_.targetcount, rules::Game::targetsPerVolley);
        finishEvent();
    }

    void startNew() {
        ++counts_.news;
        beginEvent(EventName{"new"});
        session_.startNew();
        score_ = rules::Score{};
        expectDraws({});
        finishEvent();
    }

    void tick() {
        ++counts_.ticks;
        beginEvent(EventName{"tick"});
        const std::int32_t width = field().fieldWidth();
        session_.tick();
        expectDraws({});
        for (auto index = targets_.size(); index-- > 0;) {
            ModelTarget& target = targets_[index];
            target.target.left = rules::wrappingAdd(target.target.left, rules::Game::stepPerTick);
            if (target.target.left > width) {
                score_.targetcount = rules::wrappingAdd(score_.targetcount, -1);
            }
        }
        std::erase_if(targets_,
                      [&](const ModelTarget& target) { return target.target.left > width; });
        finishEvent();
    }

    void press(const PointerEvent& event) {
        ++counts_.presses;
        beginEvent(EventName{"press", &event});
        std::optional<Element> receiver;
        if (event.button != MouseButton::other) {
            // A left press while the mouse is held follows a lost release, which scored
            // nothing, and finds its own receiver.
            receiver = event.button == MouseButton::left ? topmostAt(event.x, event.y)
                                                         : receiverAt(event.x, event.y);
            if (event.button == MouseButton::left) {
                held_ = true;
                holder_ = *receiver;
                clickMark_ = receiver->kind != Element::Kind::window || !event.doubleClick;
            }
        }
        const PointerOutcome outcome = session_.press(event);

        const bool hitExpected = receiver && receiver->kind == Element::Kind::target;
        if (!hitExpected) {
            if (outcome.kind != PointerOutcome::Kind::nothing) {
                fail("a press that means nothing " + describe(outcome));
            }
            expectDraws({});
            finishEvent();
            return;
        }
        const auto hit = std::find_if(targets_.begin(), targets_.end(), [&](const ModelTarget& t) {
            return t.id == receiver->target;
        });
        if (outcome != PointerOutcome{PointerOutcome::Kind::hit, receiver->target}) {
            fail("a press on target " + std::to_string(receiver->target) + " " + describe(outcome));
        }
        if (hit == targets_.end()) {
            // The model learns an id once the target shows, and a target under the pointer shows.
            fail("a press on a target whose id the field never showed");
            finishEvent();
            return;
        }
        const std::int32_t x = event.x - hit->target.left;
        const std::int32_t y = event.y - hit->target.top;
        if (x < 0 || x >= TTarget::width || y < 0 || y >= TTarget::height) {
            fail("a target was hit outside its 20 x 10 rectangle");
        }
        static constexpr std::array<std::int32_t, 3> colourBounds{channelBound, channelBound,
                                                                  channelBound};
        if (expectDraws(colourBounds)) {
            background_ = rules::Colour::fromRgb(static_cast<std::uint8_t>(random_.draws[2].value),
                                                 static_cast<std::uint8_t>(random_.draws[1].value),
                                                 static_cast<std::uint8_t>(random_.draws[0].value));
        }
        ++counts_.hits;
        score_.hitcount = rules::wrappingAdd(score_.hitcount, 1);
        score_.targetcount = rules::wrappingAdd(score_.targetcount, -1);
        targets_.erase(hit);
        finishEvent();
    }

    void release(const PointerEvent& event) {
        ++counts_.releases;
        beginEvent(EventName{"release", &event});
        const std::int32_t width = field().fieldWidth();
        const std::int32_t height = field().fieldHeight();
        bool missExpected = false;
        if (event.button == MouseButton::left) {
            // A target that held the mouse was hit by that press and is gone.
            if (held_ && clickMark_ && holder_.kind == Element::Kind::window) {
                missExpected = event.x >= 0 && event.x < width && event.y >= 0 && event.y < height;
            }
            held_ = false;
            clickMark_ = false;
        }
        const PointerOutcome outcome = session_.release(event);

        const PointerOutcome due{missExpected ? PointerOutcome::Kind::miss
                                              : PointerOutcome::Kind::nothing};
        if (outcome != due) {
            fail(std::string("a release that ") + (missExpected ? "misses " : "means nothing ") +
                 describe(outcome));
        }
        if (missExpected) {
            ++counts_.misses;
            score_.misscount = rules::wrappingAdd(score_.misscount, 1);
        }
        expectDraws({});
        finishEvent();
    }

    void resize(std::int32_t width, std::int32_t height) {
        ++counts_.resizes;
        beginEvent(EventName{"resize", nullptr, width, height});
        session_.resize(width, height);
        outerWidth_ = std::max(width, 0);
        outerHeight_ = std::max(height, 0);
        finishEvent();
    }

    void scrollTo(ScrollAxis axis, std::int32_t position) {
        ++counts_.scrolls;
        beginEvent(
            EventName{axis == ScrollAxis::horizontal ? "horizontal scroll" : "vertical scroll",
                      nullptr, position});
        session_.scrollTo(axis, position);
        finishEvent();
    }

    [[nodiscard]] const Field& field() const { return session_.field(); }
    [[nodiscard]] const rules::Score& score() const { return session_.score(); }
    [[nodiscard]] std::vector<TTarget> targetsInFlight() const {
        std::vector<TTarget> result;
        result.reserve(targets_.size());
        for (const ModelTarget& target : targets_) {
            result.push_back(target.target);
        }
        return result;
    }
    [[nodiscard]] std::size_t targetCount() const { return targets_.size(); }
    [[nodiscard]] const TTarget& targetInFlight(std::size_t index) const {
        return targets_.at(index).target;
    }
    [[nodiscard]] bool emptyAt(std::int32_t x, std::int32_t y) const {
        return topmostAt(x, y).kind == Element::Kind::window;
    }
    [[nodiscard]] std::size_t violations() const { return violations_; }
    [[nodiscard]] const EventCounts& counts() const { return counts_; }

private:
    // What an event was, kept as it came and put into words only for a report, which most
    // events never need.
    struct EventName {
        const char* what = "";
        const PointerEvent* pointer = nullptr;
        std::int32_t first = 0;
        std::int32_t second = 0;
    };

    [[nodiscard]] std::string describeEvent() const {
        const EventName& name = eventName_;
        std::string what = name.what;
        if (name.pointer != nullptr) {
            static constexpr std::array<const char*, 4> buttons{"left", "right", "middle", "other"};
            return std::string(pointer_.doubleClick ? "double-click " : "") +
                   buttons.at(static_cast<std::size_t>(pointer_.button)) + " " + what + " at " +
                   std::to_string(pointer_.x) + "," + std::to_string(pointer_.y);
        }
        if (what == "resize") {
            return "resize to " + std::to_string(name.first) + " x " + std::to_string(name.second);
        }
        if (what.ends_with("scroll")) {
            return what + " to " + std::to_string(name.first);
        }
        return what;
    }

    void fail(const std::string& message) {
        ++violations_;
        if (onViolation_) {
            onViolation_("event " + std::to_string(eventNumber_) + " (" + describeEvent() +
                         "): " + message);
        }
    }

    void beginEvent(const EventName& name) {
        ++eventNumber_;
        eventName_ = name;
        if (name.pointer != nullptr) {
            pointer_ = *name.pointer;
            eventName_.pointer = &pointer_;
        }
        random_.draws.clear();
    }

    // Checks the bounds asked for, in order, and that every value lies below its bound.
    bool expectDraws(std::span<const std::int32_t> bounds) {
        bool ok = random_.draws.size() == bounds.size();
        for (std::size_t i = 0; ok && i < bounds.size(); ++i) {
            ok = random_.draws[i].bound == bounds[i];
        }
        if (!ok) {
            std::string asked;
            for (const RecordingRandom::Draw& draw : random_.draws) {
                // Two appends, not " " + string: GCC 12 sees a false overlap in the insert at -O3.
                asked += ' ';
                asked += std::to_string(draw.bound);
            }
            fail("the draws asked for bounds" + asked + ", expected " +
                 std::to_string(bounds.size()) + " draws");
            return false;
        }
        const auto outOfRange = std::find_if_not(
            random_.draws.begin(), random_.draws.end(), [](const RecordingRandom::Draw& draw) {
                return draw.bound > 0 ? draw.value >= 0 && draw.value < draw.bound
                                      : draw.value == 0;
            });
        if (outOfRange != random_.draws.end()) {
            fail("a draw below " + std::to_string(outOfRange->bound) + " gave " +
                 std::to_string(outOfRange->value));
            return false;
        }
        return true;
    }

    [[nodiscard]] bool modelHolds(TargetId id) const {
        return id != 0 && std::any_of(targets_.begin(), targets_.end(),
                                      [id](const ModelTarget& target) { return target.id == id; });
    }

    // A point where the target at `index` in launch order shows, above every newer target, if
    // any: the nearest such point to its top left has for x its left edge or a newer target's
    // right edge, and for y its top edge or a newer target's bottom edge.
    [[nodiscard]] std::optional<Point> showingPoint(std::size_t index) const {
        const TTarget& target = targets_[index].target;
        const std::int64_t left = target.left;
        const std::int64_t top = target.top;
        std::vector<const TTarget*> above;
        for (std::size_t newer = index + 1; newer < targets_.size(); ++newer) {
            const TTarget& over = targets_[newer].target;
            if (over.left == target.left && over.top == target.top) {
                return std::nullopt;
            }
            if (std::abs(std::int64_t{over.left} - left) < TTarget::width &&
                std::abs(std::int64_t{over.top} - top) < TTarget::height) {
                above.push_back(&over);
            }
        }
        std::vector<std::int64_t> xs{left};
        std::vector<std::int64_t> ys{top};
        for (const TTarget* over : above) {
            xs.push_back(std::int64_t{over->left} + TTarget::width);
            ys.push_back(std::int64_t{over->top} + TTarget::height);
        }
        for (const std::int64_t x : xs) {
            for (const std::int64_t y : ys) {
                const bool inside =
                    rectangleHolds(left, top, TTarget::width, TTarget::height, x, y);
                const bool addressable = x <= std::numeric_limits<std::int32_t>::max() &&
                                         y <= std::numeric_limits<std::int32_t>::max();
                if (inside && addressable &&
                    std::none_of(above.begin(), above.end(), [x, y](const TTarget* over) {
                        return rectangleHolds(over->left, over->top, TTarget::width,
                                              TTarget::height, x, y);
                    })) {
                    return Point{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
                }
            }
        }
        return std::nullopt;
    }

    // The field names a target only as the one that answers at a point: each target whose id
    // the model lacks is named by the field where it shows. Ids must rise in launch order.
    void learnIds() {
        const StackingList& elements = field().elements();
        for (std::size_t index = 0; index < targets_.size(); ++index) {
            if (targets_[index].id != 0) {
                continue;
            }
            if (const std::optional<Point> point = showingPoint(index)) {
                const Element shown = elements.topmostAt(point->x, point->y);
                if (shown.kind != Element::Kind::target) {
                    fail("no target answers at " + std::to_string(point->x) + "," +
                         std::to_string(point->y) + ", where target " + std::to_string(index) +
                         " in launch order shows");
                } else {
                    targets_[index].id = shown.target;
                }
            }
        }
        TargetId older = 0;
        for (const ModelTarget& target : targets_) {
            if (target.id != 0 && target.id <= older) {
                fail("target " + std::to_string(target.id) + " flies after target " +
                     std::to_string(older));
            }
            older = std::max(older, target.id);
        }
    }

    // The rules of routing, from the model's own places: the holder while it is on the
    // field, else the topmost target, else the last label, else the window.
    [[nodiscard]] Element receiverAt(std::int32_t x, std::int32_t y) const {
        if (held_ && (holder_.kind != Element::Kind::target || modelHolds(holder_.target))) {
            return holder_;
        }
        return topmostAt(x, y);
    }

    // The topmost target, else the last label, else the window.
    [[nodiscard]] Element topmostAt(std::int32_t x, std::int32_t y) const {
        for (auto index = targets_.size(); index-- > 0;) {
            const ModelTarget& target = targets_[index];
            if (rectangleHolds(target.target.left, target.target.top, TTarget::width,
                               TTarget::height, x, y)) {
                return Element{Element::Kind::target, ScoreLabel::hits, target.id};
            }
        }
        for (auto index = form::labels.size(); index-- > 0;) {
            const ScoreLabel label = form::labels.at(index).label;
            const ModelLabel& place = labels_.at(index);
            const TextSize size = measure_(expectedText(label, score_));
            if (rectangleHolds(place.left, place.top, size.width, size.height, x, y)) {
                return Element{Element::Kind::label, label, 0};
            }
        }
        return Element{};
    }

    void syncScrollPositions() {
        horizontalPosition_ = field().scrollLayout().horizontal.position;
        verticalPosition_ = field().scrollLayout().vertical.position;
    }

    // The session has laid the bars out once after the event; the check follows it.
    void finishEvent() {

        // Scrolling, by the player or by a clamped bar, moves everything by the same amount.
        const std::int32_t dx =
            rules::wrappingAdd(horizontalPosition_, -field().scrollLayout().horizontal.position);
        const std::int32_t dy =
            rules::wrappingAdd(verticalPosition_, -field().scrollLayout().vertical.position);
        syncScrollPositions();
        for (ModelTarget& target : targets_) {
            target.target.left = rules::wrappingAdd(target.target.left, dx);
            target.target.top = rules::wrappingAdd(target.target.top, dy);
        }
        for (ModelLabel& label : labels_) {
            label.left = rules::wrappingAdd(label.left, dx);
            label.top = rules::wrappingAdd(label.top, dy);
        }

        if (targets_.empty()) {
            // As the field gives its memory back, so does the model, so that the heap with
            // nothing in flight measures the field's.
            std::vector<ModelTarget>().swap(targets_);
        }
        learnIds();
        checkTargets();
        checkLabelsAndCounts();
        checkScrollBars();
        checkMouseHolder();
    }

    void checkTargets() {
        const StackingList& elements = field().elements();
        if (elements.targetCount() != targets_.size()) {
            fail("the field holds " + std::to_string(elements.targetCount()) +
                 " targets, the model " + std::to_string(targets_.size()));
        }
        std::size_t index = 0;
        bool orderReported = false;
        elements.forEachTargetOldestFirst([&](const TTarget& target) {
            if (!orderReported && (index >= targets_.size() || target != targets_[index].target)) {
                orderReported = true;
                fail("target " + std::to_string(index) + " in launch order is " + describe(target) +
                     ", expected " +
                     (index < targets_.size() ? describe(targets_[index].target) : "none"));
            }
            ++index;
        });
        for (const ModelTarget& target : targets_) {
            // One wholly under newer targets may not have shown its id yet.
            const TTarget* found = target.id == 0 ? &target.target : elements.findTarget(target.id);
            if (found == nullptr || *found != target.target) {
                fail("target " + std::to_string(target.id) + " is " +
                     (found == nullptr ? "missing" : describe(*found)) + ", expected " +
                     describe(target.target));
            }
            const rules::Colour colour = target.target.colour;
            if (colour.isSystem() || colour.red() == 255 || colour.green() == 255 ||
                colour.blue() == 255) {
                fail("target " + std::to_string(target.id) + " has colour " +
                     describe(target.target));
            }
        }
    }

    void checkLabelsAndCounts() {
        const rules::Score& actual = session_.score();
        if (actual.hitcount != score_.hitcount || actual.targetcount != score_.targetcount ||
            actual.misscount != score_.misscount) {
            fail("counts are " + std::to_string(actual.hitcount) + "/" +
                 std::to_string(actual.targetcount) + "/" + std::to_string(actual.misscount) +
                 ", expected " + std::to_string(score_.hitcount) + "/" +
                 std::to_string(score_.targetcount) + "/" + std::to_string(score_.misscount));
        }
        for (const form::LabelPlace& formLabel : form::labels) {
            const LabelElement& element = field().elements().label(formLabel.label);
            const std::string text = expectedText(formLabel.label, score_);
            const TextSize size = measure_(text);
            const ModelLabel& place = labels_.at(form::labelIndex(formLabel.label));
            if (element.text != text) {
                fail("label reads \"" + element.text + "\", expected \"" + text + "\"");
            }
            if (element.width != size.width || element.height != size.height ||
                element.left != place.left || element.top != place.top) {
                fail("label \"" + element.text + "\" is at " + std::to_string(element.left) + "," +
                     std::to_string(element.top) + " size " + std::to_string(element.width) +
                     " x " + std::to_string(element.height) + ", expected " +
                     std::to_string(place.left) + "," + std::to_string(place.top) + " size " +
                     std::to_string(size.width) + " x " + std::to_string(size.height));
            }
        }
        if (field().background() != background_) {
            fail("the background is not the colour of the latest hit");
        }
    }

    // After layout a bar shows exactly while its range, the furthest edge of anything on the
    // field plus the bar's position, exceeds the client size; a hidden bar sits at 0, a shown
    // one within [0, range - client]; and of the two consistent answers "none" and "both" for
    // content that fits only without bars, "none" is the one taken.
    void checkScrollBars() {
        std::int64_t right = std::numeric_limits<std::int64_t>::min();
        std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
        for (const LabelElement& element : field().elements().labels()) {
            right = std::max(right, std::int64_t{element.left} + element.width);
            bottom = std::max(bottom, std::int64_t{element.top} + element.height);
        }
        for (const ModelTarget& target : targets_) {
            right = std::max(right, std::int64_t{target.target.left} + TTarget::width);
            bottom = std::max(bottom, std::int64_t{target.target.top} + TTarget::height);
        }
        const ScrollLayout& layout = field().scrollLayout();
        const std::int64_t horizontalRange = right + layout.horizontal.position;
        const std::int64_t verticalRange = bottom + layout.vertical.position;
        const std::int32_t clientWidth =
            std::max(0, outerWidth_ - (layout.vertical.shown ? thickness_ : 0));
        const std::int32_t clientHeight =
            std::max(0, outerHeight_ - (layout.horizontal.shown ? thickness_ : 0));

        if (field().outerWidth() != outerWidth_ || field().outerHeight() != outerHeight_) {
            fail("the field's outer size is not the last size given");
        }
        if (layout.clientWidth != clientWidth || layout.clientHeight != clientHeight ||
            field().fieldWidth() != clientWidth || field().fieldHeight() != clientHeight) {
            fail("client area " + std::to_string(field().fieldWidth()) + " x " +
                 std::to_string(field().fieldHeight()) + ", expected " +
                 std::to_string(clientWidth) + " x " + std::to_string(clientHeight));
        }
        checkBar("horizontal", layout.horizontal, horizontalRange, clientWidth);
        checkBar("vertical", layout.vertical, verticalRange, clientHeight);
        if (layout.horizontal.shown && layout.vertical.shown && horizontalRange <= outerWidth_ &&
            verticalRange <= outerHeight_) {
            fail("both bars show for content that fits without either");
        }
    }

    void checkBar(const char* name, const ScrollBarState& bar, std::int64_t range,
                  std::int32_t client) {
        const std::string which = name;
        if (bar.shown != (range > client)) {
            fail("the " + which + " bar is " + (bar.shown ? "shown" : "hidden") + " with range " +
                 std::to_string(range) + " and client " + std::to_string(client));
        }
        if (!bar.shown) {
            if (bar.position != 0) {
                fail("the hidden " + which + " bar sits at " + std::to_string(bar.position));
            }
            return;
        }
        const std::int64_t maximum = std::max<std::int64_t>(range - client, 0);
        const std::int64_t expectedRange =
            std::clamp<std::int64_t>(range, 0, std::numeric_limits<std::int32_t>::max());
        if (bar.position < 0 || bar.position > maximum || bar.range != expectedRange ||
            bar.page != client) {
            fail("the " + which + " bar has position " + std::to_string(bar.position) + ", range " +
                 std::to_string(bar.range) + ", page " + std::to_string(bar.page) +
                 "; expected range " + std::to_string(expectedRange) + ", page " +
                 std::to_string(client) + " and a position up to " + std::to_string(maximum));
        }
    }

    void checkMouseHolder() {
        const bool heldByModel =
            held_ && (holder_.kind != Element::Kind::target || modelHolds(holder_.target));
        Element holder;
        const bool heldByRouter = session_.router().holdsMouse(holder);
        if (heldByRouter != heldByModel || (heldByModel && !(holder == holder_))) {
            fail(std::string("the mouse is ") + (heldByRouter ? "" : "not ") +
                 "held, against the rules");
        }
    }

    ViolationHandler onViolation_;
    std::size_t violations_ = 0;
    EventCounts counts_;
    std::size_t eventNumber_ = 0;
    EventName eventName_;
    PointerEvent pointer_;

    Field::TextMeasure measure_ = testing::fixedWidthText();
    RecordingRandom random_;
    Session session_{testing::fixedWidthText(), random_};

    std::int32_t thickness_;
    std::int32_t outerWidth_ = 680;
    std::int32_t outerHeight_ = 420;
    std::int32_t horizontalPosition_ = 0;
    std::int32_t verticalPosition_ = 0;
    std::vector<ModelTarget> targets_;
    // In the order of the form's table.
    std::array<ModelLabel, form::labels.size()> labels_{};
    rules::Score score_;
    rules::Colour background_ = rules::clBtnFace;
    bool held_ = false;
    Element holder_;
    bool clickMark_ = false;
};

CheckedSession::CheckedSession(rules::RandomSource& random, ViolationHandler onViolation,
                               std::int32_t scrollBarThickness)
    : state_(std::make_unique<State>(random, std::move(onViolation), scrollBarThickness)) {}

CheckedSession::~CheckedSession() = default;

void CheckedSession::pull() {
    state_->pull();
}
void CheckedSession::startNew() {
    state_->startNew();
}
void CheckedSession::tick() {
    state_->tick();
}
void CheckedSession::press(const PointerEvent& event) {
    state_->press(event);
}
void CheckedSession::release(const PointerEvent& event) {
    state_->release(event);
}
void CheckedSession::resize(std::int32_t width, std::int32_t height) {
    state_->resize(width, height);
}
void CheckedSession::scrollTo(ScrollAxis axis, std::int32_t position) {
    state_->scrollTo(axis, position);
}
const Field& CheckedSession::field() const {
    return state_->field();
}
const rules::Score& CheckedSession::score() const {
    return state_->score();
}
std::vector<TTarget> CheckedSession::targetsInFlight() const {
    return state_->targetsInFlight();
}
std::size_t CheckedSession::targetCount() const {
    return state_->targetCount();
}
const TTarget& CheckedSession::targetInFlight(std::size_t index) const {
    return state_->targetInFlight(index);
}
bool CheckedSession::emptyAt(std::int32_t x, std::int32_t y) const {
    return state_->emptyAt(x, y);
}
std::size_t CheckedSession::violations() const {
    return state_->violations();
}
const CheckedSession::EventCounts& CheckedSession::counts() const {
    return state_->counts();
}

} // namespace window::checked
