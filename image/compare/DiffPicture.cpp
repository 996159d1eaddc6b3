/*
 * Draws a comparison as rows of palette indexes, built one at a time in a buffer that is reused.
 * NextRow lays down the veiled greys first, then the red and yellow marks, then the blue outlines,
 * so each layer covers the ones before. The index constants, VeilTable and Palette must agree on
 * one numbering. DiffPicture runs the same rows through the palette to get a full-colour image.
 * The comparison needs its marks and Regions filled in first.
 */
#include "image/compare/DiffPicture.h"

#include <algorithm>
#include <cstring>

namespace quoralt {
namespace {

// How much of the later capture shows through its white veil: its greys run from
// VeilDarkest to white.
constexpr int ShownQuarters = 1;
// With one quarter shown this is 255 - 257 / 4 = 191, the grey that black becomes; the + 2 rounds
// to the nearest.
constexpr int VeilDarkest = 255 - (255 * ShownQuarters + 2) / 4;
constexpr int OutlineWidth = 2;

// The palette: the veil's greys, then the marks.
constexpr std::uint8_t Greys = 255 - VeilDarkest + 1;
// The greys take indexes 0 to 64, so red is 65, yellow 66 and blue 67. All must fit a byte: a
// ShownQuarters of 4 would need 256 greys and leave no room for the marks.
constexpr std::uint8_t RedIndex = Greys;
constexpr std::uint8_t YellowIndex = Greys + 1;
constexpr std::uint8_t BlueIndex = Greys + 2;

// The palette index of a pixel's brightness under the veil.
struct VeilTable {
    std::uint8_t Index[256];
    VeilTable() {
        for (int level = 0; level < 256; ++level) {
            // Level 100 gives a shade of (155 + 2) / 4 = 39 and so index 255 - 39 - 191 = 25,
            // which the palette holds as grey 216.
            const int shade = ((255 - level) * ShownQuarters + 2) / 4;
            Index[level] = static_cast<std::uint8_t>(255 - shade - VeilDarkest);
        }
    }
};

// The outline's pixels on row y: the rings around each region's box.
void PaintOutlines(std::uint8_t* row, int y, int width, const std::vector<PixelRect>& regions) {
    for (const PixelRect& box : regions) {
        if (y < box.Y1 - OutlineWidth || y >= box.Y2 + OutlineWidth) {
            continue;
        }
        const int left = std::max(box.X1 - OutlineWidth, 0);
        const int right = std::min(box.X2 + OutlineWidth, width);
        // Above and below the box the outline runs right across, corners included; beside it only
        // the ring columns are painted.
        if (y < box.Y1 || y >= box.Y2) {
            std::fill(row + left, row + std::max(left, right), BlueIndex);
            continue;
        }
        for (int ring = 1; ring <= OutlineWidth; ++ring) {
            // X2 is exclusive, so the first column right of the box is X2 itself: with X1 = 10 and
            // X2 = 20 the rings are columns 9 and 20, then 8 and 21.
            if (box.X1 - ring >= 0) {
                row[box.X1 - ring] = BlueIndex;
            }
            if (box.X2 + ring - 1 < width) {
                row[box.X2 + ring - 1] = BlueIndex;
            }
        }
    }
}

}  // namespace

const std::vector<Colour>& DiffIndexRows::Palette() {
    static const std::vector<Colour> palette = [] {
        std::vector<Colour> colours;
        for (int grey = VeilDarkest; grey <= 255; ++grey) {
            const auto g = static_cast<std::uint8_t>(grey);
            colours.push_back(RgbColour(g, g, g));
        }
        // These must follow the greys in the order of RedIndex, YellowIndex and BlueIndex.
        colours.push_back(RgbColour(255, 0, 0));    // changed
        colours.push_back(RgbColour(255, 210, 0));  // anti-aliasing that moved
        colours.push_back(RgbColour(0, 90, 255));   // the regions' outlines
        return colours;
    }();
    return palette;
}

DiffIndexRows::DiffIndexRows(const RasterImage& after, const PictureComparison& comparison)
    : after_(after), comparison_(comparison), row_(static_cast<std::size_t>(comparison.Width)) {}

// Returns a pointer into row_, which the next call overwrites. Rows come from the top down with no
// way back; calls past the last row give that row again.
const std::uint8_t* DiffIndexRows::NextRow() {
    static const VeilTable veil;
    const int y = std::min(next_++, comparison_.Height - 1);
    const int width = comparison_.Width;
    std::uint8_t* out = row_.data();
    // A grey of each pixel's brightness, mostly white; white where the later capture has none.
    const int shown = y < after_.Height() ? std::min(after_.Width(), width) : 0;
    const std::uint8_t* in = shown > 0 ? after_.Row(y) : nullptr;
    for (int x = 0; x < shown; ++x, in += 3) {
        // The weights add up to 256, so the shift by 8 keeps the result within the table: white
        // gives 255 * 256 >> 8 = 255.
        out[x] = veil.Index[(in[2] * 77 + in[1] * 150 + in[0] * 29) >> 8];
    }
    std::fill(out + shown, out + width, static_cast<std::uint8_t>(Greys - 1));
    if (const std::uint8_t* marks = comparison_.MarksOfRow(y)) {
        for (int x = 0; x < width; ++x) {
            if (marks[x] == PictureComparison::Changed) {
                out[x] = RedIndex;
            } else if (marks[x] == PictureComparison::AntiAliased) {
                out[x] = YellowIndex;
            }
        }
    }
    PaintOutlines(out, y, width, comparison_.Regions);
    return out;
}

RasterImage DiffPicture(const RasterImage& after, const PictureComparison& comparison) {
    RasterImage picture(comparison.Width, comparison.Height);
    DiffIndexRows rows(after, comparison);
    const std::vector<Colour>& palette = DiffIndexRows::Palette();
    for (int y = 0; y < comparison.Height; ++y) {
        const std::uint8_t* indexes = rows.NextRow();
        for (int x = 0; x < comparison.Width; ++x) {
            const Colour colour = palette[indexes[x]];
            picture.SetPixel(x, y, BlueOf(colour), GreenOf(colour), RedOf(colour));
        }
    }
    return picture;
}

}  // namespace quoralt
