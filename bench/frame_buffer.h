#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    [[nodiscard]] int right() const { return left + width; }
    [[nodiscard]] int bottom() const { return top + height; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The screen of an Xvfb started with -fbdir, read straight from the file that the server
// draws into: a pixel read here is the pixel on the screen that moment, with no request to
// the server, which may be busy with the very drawing being waited for.
class FrameBuffer {
public:
    explicit FrameBuffer(const std::string& path);
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;
    FrameBuffer(FrameBuffer&&) = delete;
    FrameBuffer& operator=(FrameBuffer&&) = delete;

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    // The point must lie on the screen.
    [[nodiscard]] Rgb pixel(int x, int y) const;
    [[nodiscard]] Rgb pixel(ScreenPoint point) const { return pixel(point.x, point.y); }
    [[nodiscard]] bool onScreen(ScreenPoint point) const {
        return point.x >= 0 && point.x < width_ && point.y >= 0 && point.y < height_;
    }
    // The part of `area` that lies on the screen, empty where none does.
    [[nodiscard]] ScreenRect visible(ScreenRect area) const;

private:
    void* mapping_ = nullptr;
    std::size_t size_ = 0;
    const volatile std::uint32_t* pixels_ = nullptr;
    std::size_t wordsPerLine_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace bench
