/*
 * Finds the smallest lossless pixel storage for an image, then delivers its rows in that form.
 * ChoosePixelLayout gathers distinct colours in the order they first appear; OneBytePixelRows
 * inverts that list into a table from colour to index. Both sides use ColourKey, so they must
 * agree on its byte order.
 */
#include "writers/png/PngPixelLayout.h"

namespace quoralt {
namespace {

constexpr std::size_t ColourCount = std::size_t{1} << 24;
constexpr std::size_t PaletteSize = 256;

std::uint32_t ColourKey(const std::uint8_t* bgr) {
    return static_cast<std::uint32_t>(bgr[2]) << 16 | static_cast<std::uint32_t>(bgr[1]) << 8 | bgr[0];
}

}  // namespace

PngPixelLayout ChoosePixelLayout(const RasterImage& image) {
    PngPixelLayout layout;
    bool grey = true;
    // One bit per possible colour: 2 MB, cheaper than hashing every pixel.
    std::vector<std::uint64_t> seen(ColourCount / 64);
    std::vector<Colour> colours;
    // Above any 24-bit key, so the first pixel is never taken for a repeat.
    std::uint32_t previous = ~0u;
    for (int y = 0; y < image.Height() && (grey || colours.size() <= PaletteSize); ++y) {
        const std::uint8_t* pixel = image.Row(y);
        for (int x = 0; x < image.Width(); ++x, pixel += RasterImage::BytesPerPixel) {
            const std::uint32_t key = ColourKey(pixel);
            if (key == previous) {
                continue;  // runs of one colour are most of a page
            }
            previous = key;
            grey = grey && pixel[0] == pixel[1] && pixel[1] == pixel[2];
            // The 257th colour rules out a palette; the rest of this row adds nothing, and the
            // outer loop then ends.
            if (colours.size() > PaletteSize) {
                continue;
            }
            // Key 65 is bit 1 of word 1.
            std::uint64_t& word = seen[key / 64];
            const std::uint64_t bit = std::uint64_t{1} << (key % 64);
            if ((word & bit) == 0) {
                word |= bit;
                colours.push_back(RgbColour(pixel[2], pixel[1], pixel[0]));
            }
        }
    }
    // Grey goes first because it needs no stored palette; an image without rows also ends here.
    if (grey) {
        layout.Pixels = PngPixels::Grey;
    } else if (colours.size() <= PaletteSize) {
        layout.Pixels = PngPixels::Palette;
        layout.Palette = std::move(colours);
    }
    return layout;
}

OneBytePixelRows::OneBytePixelRows(const RasterImage& image, const PngPixelLayout& layout)
    : image_(image), grey_(layout.Pixels == PngPixels::Grey), row_(image.Width()) {
    if (!grey_) {
        // One byte per possible colour, 16 MB, zero-filled: a colour missing from the palette
        // would silently become index 0.
        indexOfColour_.resize(ColourCount);
        for (std::size_t i = 0; i < layout.Palette.size(); ++i) {
            const Colour c = layout.Palette[i];
            const std::uint8_t bgr[3] = {BlueOf(c), GreenOf(c), RedOf(c)};
            indexOfColour_[ColourKey(bgr)] = static_cast<std::uint8_t>(i);
        }
    }
}

const std::uint8_t* OneBytePixelRows::NextRow() {
    // Calls past the end repeat the last row. The returned buffer is overwritten by the next call.
    const std::uint8_t* pixel = image_.Row(next_ < image_.Height() ? next_++ : image_.Height() - 1);
    for (std::uint8_t& out : row_) {
        out = grey_ ? pixel[0] : indexOfColour_[ColourKey(pixel)];
        pixel += RasterImage::BytesPerPixel;
    }
    return row_.data();
}

}  // namespace quoralt
