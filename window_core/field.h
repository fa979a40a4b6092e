#pragma once

#include "rules/colour.h"
#include "rules/field_operations.h"
#include "window_core/auto_scroll.h"
#include "window_core/dirty_area.h"
#include "window_core/stacking_list.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace window {

struct TextSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

enum class ScrollAxis : std::uint8_t { horizontal, vertical };

// The play field without any toolkit: its elements, its automatic scroll bars and the
// operations the play rules use. The window supplies the size and how wide a text is.
class Field final : public rules::FieldOperations {
public:
    using TextMeasure = std::function<TextSize(std::string_view)>;

    explicit Field(TextMeasure measure)
        : measure_(std::move(measure)) {
        dirty_.addWholeField();
    }

    void setLabelText(ScoreLabel label, std::string text) override;
    [[nodiscard]] std::int32_t fieldWidth() const override { return layout_.clientWidth; }
    [[nodiscard]] std::int32_t fieldHeight() const override { return layout_.clientHeight; }
    void reserveTargets(std::size_t count) override { elements_.reserveTargets(count); }
    TargetId addTarget(const TTarget& target) override;
    void removeTarget(TargetId target) override;
    void visitTargetsNewestFirst(rules::FunctionRef<rules::Visit(TTarget&)> visitor) override;
    void setBackground(rules::Colour colour) override;

    // The form's labels at their places scaled for the resolution, with their captions.
    void placeLabels(std::int32_t dotsPerInch, std::int32_t textHeight);

    // The area that the client and the bars share, and the bars' thickness.
    void resize(std::int32_t outerWidth, std::int32_t outerHeight);
    void setScrollBarThickness(std::int32_t thickness);
    // Sizes the labels to their texts, then shows, hides and clamps the bars for what is
    // on the field now. A tick can rewrite a text a thousand times; it is measured once here.
    // Returns false, having done nothing, when nothing changed since the last layout.
    bool layOutScrollBars();
    // The player moved a bar: every element shifts by the distance scrolled.
    void scrollTo(ScrollAxis axis, std::int32_t position);

    [[nodiscard]] const ScrollLayout& scrollLayout() const { return layout_; }
    [[nodiscard]] std::int32_t scrollBarThickness() const { return thickness_; }
    [[nodiscard]] const StackingList& elements() const { return elements_; }
    [[nodiscard]] rules::Colour background() const { return background_; }
    [[nodiscard]] std::int32_t outerWidth() const { return outerWidth_; }
    [[nodiscard]] std::int32_t outerHeight() const { return outerHeight_; }

    // What changed on screen since the last call, which the next frame must repaint.
    DirtyArea takeDirtyArea();

private:
    void measureLabels();
    void markDirty(const LabelElement& label);
    void markDirty(const TTarget& target);

    TextMeasure measure_;
    std::bitset<form::labels.size()> unmeasured_;
    StackingList elements_;
    ScrollLayout layout_;
    std::int32_t outerWidth_ = 0;
    std::int32_t outerHeight_ = 0;
    std::int32_t thickness_ = 0;
    rules::Colour background_ = rules::clBtnFace;
    DirtyArea dirty_;
    bool layoutStale_ = true;
};

} // namespace window
