#include "bench/screen_reading.h"

#include "bench/frame_buffer.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace bench {

namespace {

// The texts' strokes are a few pixels long; a target's long sides are 20.
constexpr int edgeRun = 10;

bool wholeTargetAt(const FrameBuffer& frame, int left, int top) {
    const int right = left + targetWidth - 1;
    const int bottom = top + targetHeight - 1;
    for (int x = left; x <= right; ++x) {
        if (frame.pixel(x, top) != black || frame.pixel(x, bottom) != black) {
            return false;
        }
    }
    for (int y = top + 1; y < bottom; ++y) {
        if (frame.pixel(left, y) != black || frame.pixel(right, y) != black) {
            return false;
        }
    }
    const Rgb fill = frame.pixel(left + 1, top + 1);
    if (fill == black) {
        return false;
    }
    for (int y = top + 1; y < bottom; ++y) {
        for (int x = left + 1; x < right; ++x) {
            if (frame.pixel(x, y) != fill) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::vector<ScreenRect> wholeTargets(const FrameBuffer& frame, ScreenRect area) {
    area = frame.visible(area);
    std::vector<ScreenRect> found;
    for (int top = area.top; top + targetHeight <= area.bottom(); ++top) {
        for (int left = area.left; left + targetWidth <= area.right(); ++left) {
            if (frame.pixel(left, top) == black && wholeTargetAt(frame, left, top)) {
                found.push_back({left, top, targetWidth, targetHeight});
            }
        }
    }
    return found;
}

bool targetEdgeIn(const FrameBuffer& frame, ScreenRect area) {
    area = frame.visible(area);
    for (int y = area.top; y < area.bottom(); ++y) {
        int run = 0;
        for (int x = area.left; x < area.right(); ++x) {
            run = frame.pixel(x, y) == black ? run + 1 : 0;
            if (run >= edgeRun) {
                return true;
            }
        }
    }
    return false;
}

std::optional<Rgb> colourOfMost(const FrameBuffer& frame, const std::vector<ScreenPoint>& points) {
    std::map<Rgb, std::size_t> counts;
    for (const ScreenPoint& point : points) {
        if (!frame.onScreen(point)) {
            continue;
        }
        const Rgb colour = frame.pixel(point);
        if (++counts[colour] * 2 > points.size()) {
            return colour;
        }
    }
    return std::nullopt;
}

std::vector<ScreenPoint> spreadPoints(ScreenRect area, ScreenPoint away, int clearance) {
    // Farther apart than a target is wide, so that one covers one point at most.
    constexpr int spacing = 40;
    std::vector<ScreenPoint> points;
    for (int y = area.top + (spacing / 2); y < area.bottom(); y += spacing) {
        for (int x = area.left + (spacing / 2); x < area.right(); x += spacing) {
            if (std::abs(x - away.x) > clearance || std::abs(y - away.y) > clearance) {
                points.push_back({x, y});
            }
        }
    }
    return points;
}

std::vector<Rgb> pixelsOf(const FrameBuffer& frame, ScreenRect area) {
    area = frame.visible(area);
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    for (int y = area.top; y < area.bottom(); ++y) {
        for (int x = area.left; x < area.right(); ++x) {
            pixels.push_back(frame.pixel(x, y));
        }
    }
    return pixels;
}

} // namespace bench
