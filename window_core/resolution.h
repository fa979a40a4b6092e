#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace window {

// a * b / c rounded to the nearest integer, halves away from zero.
std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

// The window's font height in pixels at the screen's resolution.
std::int32_t fontPixelHeightAt(std::int32_t dotsPerInch);

// A label's design-time coordinate, scaled when the text height differs from the design.
std::int32_t scaledLabelCoordinate(std::int32_t designCoordinate, std::int32_t dotsPerInch,
                                   std::int32_t textHeight);

// The application's title: the program file's name up to its first '.', its first
// character kept and the rest in lower case.
std::string applicationTitle(std::string_view programPath);

} // namespace window
