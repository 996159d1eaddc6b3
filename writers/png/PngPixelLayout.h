#pragma once

#include <cstdint>
#include <vector>

#include "image/ImageIoParams.h"
#include "image/RasterImage.h"
#include "image/RowSource.h"

namespace quoralt {

// How a picture's pixels are stored in a PNG file, the smallest that keeps every
// pixel: one grey byte when every pixel is grey (pages of text), a palette index
// when it has at most 256 colours (flat colours), otherwise red, green and blue.
enum class PngPixels { Rgb, Grey, Palette };

struct PngPixelLayout {
    PngPixels Pixels = PngPixels::Rgb;
    std::vector<Colour> Palette;  // Palette only: the colours in order of their index
};

// The layout for the image; one pass over its pixels, which stops early for a
// picture of many colours.
PngPixelLayout ChoosePixelLayout(const RasterImage& image);

// The rows of the image as a Grey or Palette layout stores them: one byte a pixel.
class OneBytePixelRows : public RowSource {
public:
    // The layout must be the image's own (from ChoosePixelLayout), not Rgb; both must
    // outlive the rows.
    OneBytePixelRows(const RasterImage& image, const PngPixelLayout& layout);
    int Width() const override { return image_.Width(); }
    int Height() const override { return image_.Height(); }
    const std::uint8_t* NextRow() override;

private:
    const RasterImage& image_;
    bool grey_;
    std::vector<std::uint8_t> indexOfColour_;  // by 0xRRGGBB; Palette only
    std::vector<std::uint8_t> row_;
    int next_ = 0;
};

}  // namespace quoralt
