#include "bench/frame_buffer.h"

#include "bench/open_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <stdio.h> // NOLINT(modernize-deprecated-headers): fileno is POSIX
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>

namespace bench {

namespace {

// The file is an XWD image: a header of big-endian 32-bit words, the colour map, then the
// pixels, which Xvfb keeps at 32 bits, least significant byte first, for a 24-bit screen.
enum HeaderWord : std::uint8_t {
    headerSize = 0,
    pixmapWidth = 4,
    pixmapHeight = 5,
    byteOrder = 7,
    bitsPerPixel = 11,
    bytesPerLine = 12,
    colourCount = 19,
    headerWords = 25,
};
constexpr std::size_t colourEntryBytes = 12;
constexpr std::uint32_t leastSignificantFirst = 0;

std::uint32_t bigEndianWord(const unsigned char* bytes, std::size_t index) {
    const unsigned char* word = bytes + (4 * index);
    return (std::uint32_t{word[0]} << 24U) | (std::uint32_t{word[1]} << 16U) |
           (std::uint32_t{word[2]} << 8U) | std::uint32_t{word[3]};
}

} // namespace

FrameBuffer::FrameBuffer(const std::string& path) {
    const OpenFile file = openFile(path, "rbe");
    struct stat status = {};
    if (fstat(fileno(file.get()), &status) != 0) {
        throw std::system_error(errno, std::generic_category(), "reading the size of " + path);
    }
    size_ = static_cast<std::size_t>(status.st_size);
    if (size_ < 4 * std::size_t{headerWords}) {
        throw std::runtime_error(path + " is too short for an XWD header");
    }
    mapping_ = mmap(nullptr, size_, PROT_READ, MAP_SHARED, fileno(file.get()), 0);
    if (mapping_ == MAP_FAILED) {
        mapping_ = nullptr;
        throw std::system_error(errno, std::generic_category(), "mapping " + path);
    }
    const auto* bytes = static_cast<const unsigned char*>(mapping_);
    std::array<std::uint32_t, headerWords> header{};
    for (std::size_t i = 0; i < header.size(); ++i) {
        header.at(i) = bigEndianWord(bytes, i);
    }
    const std::size_t pixelOffset =
        header[headerSize] + (std::size_t{header[colourCount]} * colourEntryBytes);
    width_ = static_cast<int>(header[pixmapWidth]);
    height_ = static_cast<int>(header[pixmapHeight]);
    wordsPerLine_ = header[bytesPerLine] / 4;
    if (header[bitsPerPixel] != 32 || header[byteOrder] != leastSignificantFirst ||
        pixelOffset % 4 != 0 || pixelOffset + (4 * wordsPerLine_ * std::size_t(height_)) > size_) {
        munmap(mapping_, size_);
        throw std::runtime_error(path + ": not a 32-bit, least significant byte first screen");
    }
    pixels_ = static_cast<const volatile std::uint32_t*>(mapping_) + (pixelOffset / 4);
}

FrameBuffer::~FrameBuffer() {
    munmap(mapping_, size_);
}

ScreenRect FrameBuffer::visible(ScreenRect area) const {
    const int left = std::clamp(area.left, 0, width_);
    const int top = std::clamp(area.top, 0, height_);
    const int right = std::clamp(area.right(), left, width_);
    const int bottom = std::clamp(area.bottom(), top, height_);
    return {left, top, right - left, bottom - top};
}

Rgb FrameBuffer::pixel(int x, int y) const {
    constexpr Rgb colourBits = 0xFFFFFFU;
    const std::size_t index =
        (static_cast<std::size_t>(y) * wordsPerLine_) + static_cast<std::size_t>(x);
    return pixels_[index] & colourBits;
}

} // namespace bench
