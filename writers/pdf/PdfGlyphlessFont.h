#pragma once

#include <cstdint>
#include <vector>

namespace quoralt {

// Metrics of the invisible text font, in units of 1/1000 of the font size.
inline constexpr int GlyphlessAdvance = 500;
inline constexpr int GlyphlessAscent = 800;
inline constexpr int GlyphlessDescent = -200;

// A TrueType font of two empty glyphs (.notdef and one blank of GlyphlessAdvance),
// built table by table: readers draw nothing with it and take each character's
// meaning from the PDF's own ToUnicode map.
std::vector<std::uint8_t> GlyphlessTrueTypeFont();

}  // namespace quoralt
