#pragma once

#include "bench/frame_buffer.h"

#include <optional>
#include <vector>

namespace bench {

// The game's targets: 20 by 10 pixels, a black outline round a fill of one colour.
inline constexpr int targetWidth = 20;
inline constexpr int targetHeight = 10;
inline constexpr Rgb black = 0;

// Each reads only the part of its area that lies on the screen.

// The targets inside `area` that show whole, not partly under another or the pointer.
std::vector<ScreenRect> wholeTargets(const FrameBuffer& frame, ScreenRect area);

// Whether any of a target's outline shows in `area`: a row of black longer than any stroke of
// the texts, which a target keeps even where most of it lies under another.
bool targetEdgeIn(const FrameBuffer& frame, ScreenRect area);

// The colour that more than half of the points show, if one does: the background, where
// the points are spread wider than a target, so that a target or the pointer covers few.
std::optional<Rgb> colourOfMost(const FrameBuffer& frame, const std::vector<ScreenPoint>& points);

// Points on a grid over `area`, none within `clearance` of `away`.
std::vector<ScreenPoint> spreadPoints(ScreenRect area, ScreenPoint away, int clearance);

// The pixels of `area`, row by row, to tell later whether anything in it changed.
std::vector<Rgb> pixelsOf(const FrameBuffer& frame, ScreenRect area);

} // namespace bench
