#include "window_core/stacking_list.h"

#include "rules/field_operations.h"
#include "rules/function_ref.h"
#include "rules/wrapping.h"
#include "window_core/form_description.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace window {

namespace {

bool holds(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
           std::int32_t x, std::int32_t y) {
    // One unsigned compare per axis tests left <= x < left + width.
    return static_cast<std::uint64_t>(x - left) < static_cast<std::uint64_t>(width) &&
           static_cast<std::uint64_t>(y - top) < static_cast<std::uint64_t>(height);
}

bool holds(const TTarget& target, std::int32_t x, std::int32_t y) {
    return holds(target.left, target.top, TTarget::width, TTarget::height, x, y);
}

bool holds(const LabelElement& label, std::int32_t x, std::int32_t y) {
    return holds(label.left, label.top, label.width, label.height, x, y);
}

} // namespace

void StackingList::reserveTargets(std::size_t count) {
    const std::size_t needed = slots_.size() + count;
    if (needed > slots_.capacity()) {
        // Grow geometrically, so that one reservation per volley stays amortised O(1).
        slots_.reserve(std::max(needed, 2 * slots_.capacity()));
    }
}

TargetId StackingList::addTarget(const TTarget& target) {
    if (nextSerial_ > lastSerial) {
        renumber();
    }
    const std::uint32_t serial = nextSerial_++;
    slots_.push_back(Slot{target, serial << 1U | 1U});
    ++live_;
    if (targetEdges_) {
        targetEdges_->right =
            std::max(targetEdges_->right, std::int64_t{target.left} + TTarget::width);
        targetEdges_->bottom =
            std::max(targetEdges_->bottom, std::int64_t{target.top} + TTarget::height);
    }
    return serial;
}

void StackingList::renumber() {
    // Two billion launches in one run: number the survivors afresh, still in launch order.
    sweep();
    nextSerial_ = 1;
    for (Slot& slot : slots_) {
        slot.tag = nextSerial_++ << 1U | 1U;
    }
}

template <class Slots>
auto* StackingList::findSlotIn(Slots& slots, TargetId target) {
    using SlotPointer = decltype(&*slots.begin());
    if (target == 0 || target > lastSerial) {
        return SlotPointer{nullptr};
    }
    // Serials grow in launch order and sweeping keeps that order, so the array is sorted.
    const auto serial = static_cast<std::uint32_t>(target);
    const auto found = std::lower_bound(
        slots.begin(), slots.end(), serial,
        [](const Slot& slot, std::uint32_t wanted) { return slot.serial() < wanted; });
    if (found == slots.end() || found->serial() != serial || !found->alive()) {
        return SlotPointer{nullptr};
    }
    return &*found;
}

StackingList::Slot* StackingList::findSlot(TargetId target) {
    return findSlotIn(slots_, target);
}

const StackingList::Slot* StackingList::findSlot(TargetId target) const {
    return findSlotIn(slots_, target);
}

const TTarget* StackingList::findTarget(TargetId target) const {
    const Slot* slot = findSlot(target);
    return slot == nullptr ? nullptr : &slot->target;
}

bool StackingList::removeTarget(TargetId target) {
    Slot* slot = findSlot(target);
    if (slot == nullptr) {
        return false;
    }
    slot->tag &= ~1U;
    --live_;
    // Only a target on the furthest edge can pull that edge back.
    if (targetEdges_ &&
        (std::int64_t{slot->target.left} + TTarget::width == targetEdges_->right ||
         std::int64_t{slot->target.top} + TTarget::height == targetEdges_->bottom)) {
        targetEdges_.reset();
    }
    // Holes are closed once they outnumber the targets in flight: amortised O(1).
    if (slots_.size() - live_ > live_) {
        sweep();
    }
    return true;
}

void StackingList::visitTargetsNewestFirst(rules::FunctionRef<rules::Visit(TTarget&)> visitor) {
    targetEdges_.reset();
    bool removedAny = false;
    for (auto index = slots_.size(); index-- > 0;) {
        Slot& slot = slots_[index];
        if (slot.alive() && visitor(slot.target) == rules::Visit::remove) {
            slot.tag &= ~1U;
            --live_;
            removedAny = true;
        }
    }
    if (removedAny) {
        sweep();
    }
}

void StackingList::sweep() {
    std::erase_if(slots_, [](const Slot& slot) { return !slot.alive(); });
    if (slots_.empty()) {
        // An empty field gives its memory back, however large the volleys were.
        std::vector<Slot>().swap(slots_);
    }
}

Element StackingList::topmostAt(std::int32_t x, std::int32_t y) const {
    for (auto index = slots_.size(); index-- > 0;) {
        const Slot& slot = slots_[index];
        if (slot.alive() && holds(slot.target, x, y)) {
            return Element{Element::Kind::target, ScoreLabel::hits, slot.serial()};
        }
    }
    for (auto index = labels_.size(); index-- > 0;) {
        if (holds(labels_.at(index), x, y)) {
            return Element{Element::Kind::label, form::labels.at(index).label, 0};
        }
    }
    return Element{};
}

bool StackingList::contains(const Element& element) const {
    return element.kind != Element::Kind::target || findSlot(element.target) != nullptr;
}

Edges StackingList::furthestEdges() const {
    Edges edges = targetEdges();
    for (const LabelElement& label : labels_) {
        edges.right = std::max(edges.right, std::int64_t{label.left} + label.width);
        edges.bottom = std::max(edges.bottom, std::int64_t{label.top} + label.height);
    }
    return edges;
}

Edges StackingList::targetEdges() const {
    if (!targetEdges_) {
        Edges edges{std::numeric_limits<std::int64_t>::min(),
                    std::numeric_limits<std::int64_t>::min()};
        for (const Slot& slot : slots_) {
            // Holes still hold the place they had, so they are skipped.
            if (slot.alive()) {
                edges.right =
                    std::max(edges.right, std::int64_t{slot.target.left} + TTarget::width);
                edges.bottom =
                    std::max(edges.bottom, std::int64_t{slot.target.top} + TTarget::height);
            }
        }
        targetEdges_ = edges;
    }
    return *targetEdges_;
}

void StackingList::shift(std::int32_t dx, std::int32_t dy) {
    for (LabelElement& label : labels_) {
        label.left = rules::wrappingAdd(label.left, dx);
        label.top = rules::wrappingAdd(label.top, dy);
    }
    for (Slot& slot : slots_) {
        slot.target.left = rules::wrappingAdd(slot.target.left, dx);
        slot.target.top = rules::wrappingAdd(slot.target.top, dy);
    }
    // A shift can wrap a place round, so the edges are measured afresh.
    targetEdges_.reset();
}

} // namespace window
