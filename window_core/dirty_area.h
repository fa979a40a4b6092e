#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace window {

// A rectangle of field pixels: [left, left + width) x [top, top + height).
struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// What the next frame must repaint: a few rectangles, or the whole field once they would
// cost more to track than to paint.
class DirtyArea {
public:
    // Past this many rectangles a frame repaints the whole field.
    static constexpr std::size_t rectangleLimit = 64;

    // Adds the part of [left, left + width) x [top, top + height) inside a field of the
    // given size; a rectangle that lies outside it changes nothing visible.
    void add(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
             std::int32_t fieldWidth, std::int32_t fieldHeight);
    void addWholeField() { whole_ = true; }

    [[nodiscard]] bool empty() const { return !whole_ && count_ == 0; }
    [[nodiscard]] bool wholeField() const { return whole_; }
    // Meaningless once the whole field is dirty.
    [[nodiscard]] std::span<const PixelRect> rectangles() const { return {rects_.data(), count_}; }
    [[nodiscard]] std::int64_t area() const;

private:
    std::array<PixelRect, rectangleLimit> rects_{};
    std::size_t count_ = 0;
    bool whole_ = false;
};

} // namespace window
