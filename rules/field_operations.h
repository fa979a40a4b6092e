#pragma once

#include "rules/colour.h"
#include "rules/function_ref.h"
#include "rules/interface.h"
#include "rules/target.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace rules {

// The texts that keep the score; the window decides where each stands.
enum class ScoreLabel : std::uint8_t { hits, targets, misses };

enum class Visit : std::uint8_t { keep, remove };

// What the play rules need of the main window, and nothing more.
class FieldOperations : public rules::Interface {
public:
    virtual void setLabelText(ScoreLabel label, std::string text) = 0;

    // The client area's current size; it changes with resizes and scroll bars.
    [[nodiscard]] virtual std::int32_t fieldWidth() const = 0;
    [[nodiscard]] virtual std::int32_t fieldHeight() const = 0;

    // Makes room for `count` more targets, so that adding them cannot fail.
    virtual void reserveTargets(std::size_t count) = 0;
    // Places a new target on top of everything drawn so far.
    virtual TargetId addTarget(const TTarget& target) = 0;
    virtual void removeTarget(TargetId target) = 0;

    // Visits the targets in flight from the newest to the oldest. The visitor may move
    // the target it is given by changing its left edge, and removes it by returning
    // Visit::remove; it must not add or remove targets otherwise.
    virtual void visitTargetsNewestFirst(FunctionRef<Visit(TTarget&)> visitor) = 0;

    virtual void setBackground(Colour colour) = 0;
};

} // namespace rules
