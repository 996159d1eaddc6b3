#pragma once

#include <cairomm/context.h>

#include <string>

namespace quoralt {

// Side of the square kind glyphs, in pixels.
constexpr int FontKindGlyphSize = 16;

// Draws the 16 x 16 glyph of a font kind with its top-left corner at (x, y):
// "TA" two overlapping letters T, "TS" a curved symbol sign, any other code
// the bitmap-font page. The background stays transparent.
void DrawFontKindGlyph(const Cairo::RefPtr<Cairo::Context>& cr, const std::string& code, double x, double y);

}  // namespace quoralt
