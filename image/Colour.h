#pragma once

#include <cstdint>

namespace quoralt {

// The program's one colour type, as the settings store it: a plain colour is 0x00BBGGRR;
// a system colour is 0xFF0000nn with nn a system-colour index; clNone and clDefault (see
// controls/colorbox/Colours.h) are the two special values. Pictures and writers take
// plain colours only.
using Colour = std::uint32_t;

// A plain colour from its red, green and blue parts.
constexpr Colour RgbColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<Colour>(red) | (static_cast<Colour>(green) << 8) | (static_cast<Colour>(blue) << 16);
}
constexpr std::uint8_t RedOf(Colour colour) { return static_cast<std::uint8_t>(colour & 0xFF); }
constexpr std::uint8_t GreenOf(Colour colour) { return static_cast<std::uint8_t>((colour >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(Colour colour) { return static_cast<std::uint8_t>((colour >> 16) & 0xFF); }

}  // namespace quoralt
