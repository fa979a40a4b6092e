#pragma once

#include "rules/field_operations.h"
#include "rules/function_ref.h"
#include "rules/target.h"
#include "window_core/form_description.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace window {

using rules::ScoreLabel;
using rules::TargetId;
using rules::TTarget;

struct LabelElement {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string text;
};

// What a point on the field belongs to: the window itself, a label or a target.
struct Element {
    enum class Kind : std::uint8_t { window, label, target };
    Kind kind = Kind::window;
    ScoreLabel label = ScoreLabel::hits;
    TargetId target = 0;

    friend bool operator==(const Element&, const Element&) = default;
};

struct Edges {
    std::int64_t right = 0;
    std::int64_t bottom = 0;
};

// Everything drawn on the field in the order of appearance: the form's labels in the order of
// its table, then the targets in launch order. Painting goes first to last, hit-testing last to
// first. Targets sit in one array; a removed one leaves a hole that the next sweep closes, so
// removing is O(log n) and a tick stays O(1) per target.
class StackingList {
public:
    using Labels = std::array<LabelElement, form::labels.size()>;

    [[nodiscard]] LabelElement& label(ScoreLabel which) {
        return labels_.at(form::labelIndex(which));
    }
    [[nodiscard]] const LabelElement& label(ScoreLabel which) const {
        return labels_.at(form::labelIndex(which));
    }
    // In the order of the form's table, which is the order of drawing.
    [[nodiscard]] const Labels& labels() const { return labels_; }

    void reserveTargets(std::size_t count);
    TargetId addTarget(const TTarget& target);
    // Returns false when the target is no longer on the field.
    bool removeTarget(TargetId target);
    [[nodiscard]] const TTarget* findTarget(TargetId target) const;
    [[nodiscard]] std::size_t targetCount() const { return live_; }

    void visitTargetsNewestFirst(rules::FunctionRef<rules::Visit(TTarget&)> visitor);

    template <class Visitor>
    void forEachTargetOldestFirst(Visitor&& visitor) const {
        for (const Slot& slot : slots_) {
            if (slot.alive()) {
                visitor(slot.target);
            }
        }
    }

    // The topmost element whose rectangle [left, left + width) x [top, top + height)
    // holds the point; the window when none does.
    [[nodiscard]] Element topmostAt(std::int32_t x, std::int32_t y) const;
    [[nodiscard]] bool contains(const Element& element) const;

    // The furthest right and bottom edges of any label or target.
    [[nodiscard]] Edges furthestEdges() const;
    void shift(std::int32_t dx, std::int32_t dy);

private:
    // 16 bytes a target: the serial and the alive mark share one word.
    struct Slot {
        TTarget target;
        std::uint32_t tag = 0; // serial << 1 | alive

        [[nodiscard]] bool alive() const { return (tag & 1U) != 0; }
        [[nodiscard]] std::uint32_t serial() const { return tag >> 1U; }
    };
    static constexpr std::uint32_t lastSerial = 0x7FFF'FFFFU;

    template <class Slots>
    static auto* findSlotIn(Slots& slots, TargetId target);
    [[nodiscard]] Slot* findSlot(TargetId target);
    [[nodiscard]] const Slot* findSlot(TargetId target) const;
    void sweep();
    void renumber();

    // The targets' furthest edges, kept while only additions and shifts change them, so
    // that a volley does not cost a pass over every target.
    [[nodiscard]] Edges targetEdges() const;
    mutable std::optional<Edges> targetEdges_;

    Labels labels_{};
    std::vector<Slot> slots_;
    std::size_t live_ = 0;
    std::uint32_t nextSerial_ = 1;
};

} // namespace window
