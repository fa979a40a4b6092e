#include "window_core/resolution.h"

#include "window_core/form_description.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace window {

std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) {
        return 0;
    }
    const std::int64_t product = std::int64_t{a} * b;
    const std::int64_t half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t fontPixelHeightAt(std::int32_t dotsPerInch) {
    return mulDiv(form::fontPixelHeight, dotsPerInch, form::designDotsPerInch);
}

std::int32_t scaledLabelCoordinate(std::int32_t designCoordinate, std::int32_t dotsPerInch,
                                   std::int32_t textHeight) {
    if (dotsPerInch == form::designDotsPerInch || textHeight == form::designTextHeight) {
        return designCoordinate;
    }
    return mulDiv(designCoordinate, textHeight, form::designTextHeight);
}

std::string applicationTitle(std::string_view programPath) {
    const auto slash = programPath.find_last_of('/');
    std::string_view name =
        slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    }
    return title;
}

} // namespace window
