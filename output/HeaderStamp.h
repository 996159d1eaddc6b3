#pragma once

#include <string>
#include <vector>

#include "image/ImageIoParams.h"
#include "image/PageText.h"
#include "image/RasterImage.h"

namespace quoralt {

// How the header line is drawn: a regular face at a size in points, text colour on a
// solid strip colour.
struct HeaderFont {
    std::string Name;
    int SizePoints = 12;
    Colour Foreground = RgbColour(0, 0, 0);
    Colour Background = RgbColour(255, 255, 255);
};

// The font size field read as a whole number; 12 when it is not one (or not a usable size).
int HeaderFontSizeFromText(const std::string& text);

// Character height in pixels of a font of that many points on a 96 pixels-per-inch
// screen, rounded: 12 points give 16 pixels.
int FontPixelHeight(int points);

// The height in pixels of one line of text in that font.
int HeaderLineHeight(const std::string& text, const HeaderFont& font);

// The image with one line of text above it: the canvas grows by one line's height with
// the old image at the bottom left, the new strip is filled with the background colour
// and the text starts at its top-left corner, cut off at the right edge. Text that is
// not valid UTF-8 is drawn with its bad bytes replaced.
RasterImage WithHeader(const RasterImage& image, const std::string& text, const HeaderFont& font);

// The words of that line where WithHeader draws them on a picture of the given width,
// each over the full line height; words beyond the right edge are left out and one
// across it is cut there. Right-to-left words come in visual order.
std::vector<PageWord> HeaderWords(const std::string& text, const HeaderFont& font, int width);

}  // namespace quoralt
