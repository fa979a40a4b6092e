#pragma once

#include <cstdint>

namespace rules {

enum class SystemColour : std::uint8_t { buttonFace, windowText };

// A fill colour: either a 24-bit RGB value packed as red | green << 8 | blue << 16,
// or one of the desktop's named colours, which only the window can resolve.
class Colour {
public:
    static constexpr Colour fromRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        return Colour(static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8U |
                      static_cast<std::uint32_t>(blue) << 16U);
    }
    static constexpr Colour fromSystem(SystemColour colour) {
        return Colour(systemFlag | static_cast<std::uint32_t>(colour));
    }

    [[nodiscard]] constexpr bool isSystem() const { return (value_ & systemFlag) != 0; }
    [[nodiscard]] constexpr SystemColour system() const {
        return static_cast<SystemColour>(value_ & 0xFFU);
    }
    // Meaningful only when !isSystem().
    [[nodiscard]] constexpr std::uint32_t packedRgb() const { return value_ & 0xFF'FFFFU; }
    [[nodiscard]] constexpr std::uint8_t red() const { return channel(0); }
    [[nodiscard]] constexpr std::uint8_t green() const { return channel(8); }
    [[nodiscard]] constexpr std::uint8_t blue() const { return channel(16); }

    friend constexpr bool operator==(Colour, Colour) = default;

private:
    static constexpr std::uint32_t systemFlag = 1U << 24U;

    explicit constexpr Colour(std::uint32_t value)
        : value_(value) {}
    [[nodiscard]] constexpr std::uint8_t channel(unsigned shift) const {
        return static_cast<std::uint8_t>(value_ >> shift);
    }

    std::uint32_t value_;
};

inline constexpr Colour clBtnFace = Colour::fromSystem(SystemColour::buttonFace);
inline constexpr Colour clWindowText = Colour::fromSystem(SystemColour::windowText);

} // namespace rules
