#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "image/Colour.h"

namespace quoralt {

inline constexpr Colour clBlack = 0x000000;
inline constexpr Colour clMaroon = 0x000080;
inline constexpr Colour clGreen = 0x008000;
inline constexpr Colour clOlive = 0x008080;
inline constexpr Colour clNavy = 0x800000;
inline constexpr Colour clPurple = 0x800080;
inline constexpr Colour clTeal = 0x808000;
inline constexpr Colour clGray = 0x808080;
inline constexpr Colour clSilver = 0xC0C0C0;
inline constexpr Colour clRed = 0x0000FF;
inline constexpr Colour clLime = 0x00FF00;
inline constexpr Colour clYellow = 0x00FFFF;
inline constexpr Colour clBlue = 0xFF0000;
inline constexpr Colour clFuchsia = 0xFF00FF;
inline constexpr Colour clAqua = 0xFFFF00;
inline constexpr Colour clWhite = 0xFFFFFF;
inline constexpr Colour clMoneyGreen = 0xC0DCC0;
inline constexpr Colour clSkyBlue = 0xF0CAA6;
inline constexpr Colour clCream = 0xF0FBFF;
inline constexpr Colour clMedGray = 0xA4A0A0;
inline constexpr Colour clNone = 0x1FFFFFFF;
inline constexpr Colour clDefault = 0x20000000;

struct NamedColour {
    const char* Name;  // "clMoneyGreen"
    Colour Value;
    const char* DisplayName;  // "Money Green"; what a colour box shows
};

// The twenty named plain colours, in the order a colour box lists them.
std::span<const NamedColour> PlainColours();
// The named system colours and the two special values.
std::span<const NamedColour> SystemAndSpecialColours();

// The name of a named colour ("clRed", "clBtnFace", "clNone"), if it has one.
std::optional<std::string> ColourName(Colour colour);
// The colour of a name, letter case ignored.
std::optional<Colour> ColourByName(const std::string& name);

// The plain colour a colour stands for on screen: system colours take the
// classic desktop scheme, the special values their low three bytes.
Colour ColourToRgb(Colour colour);

}  // namespace quoralt
