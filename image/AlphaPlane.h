#pragma once

#include <cstdint>
#include <vector>

#include "image/PixelRect.h"
#include "image/RasterImage.h"
#include "image/RowSource.h"

namespace quoralt {

// The coverage of each pixel of a picture, one byte per pixel (0 nothing painted,
// 255 opaque), top row first. It goes beside a RasterImage whose colours are laid on
// white, as every other format wants them; only a PNG with alpha needs it. An empty
// plane means the picture is opaque.
class AlphaPlane {
public:
    AlphaPlane() = default;
    // Every pixel opaque. Throws Error when the size is negative or does not fit in memory.
    AlphaPlane(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    std::uint8_t* Row(int y) { return values_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint8_t* Row(int y) const { return values_.data() + static_cast<std::size_t>(y) * width_; }

    // True when no pixel lets anything through.
    bool Opaque() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> values_;
};

// The plane cut as CroppedToSelection cuts its picture: the selection's corners in
// any order, held inside the plane.
AlphaPlane CroppedAlpha(const AlphaPlane& alpha, const PixelRect& selection);

// The plane with rows opaque rows added on top, for a header line stamped above the page.
AlphaPlane WithOpaqueRowsAbove(const AlphaPlane& alpha, int rows);

// The rows of a picture laid on white together with its coverage: each row is
// blue, green, red, alpha, the colour taken back off the white and no longer
// multiplied by its coverage, as PNG keeps it. Fully transparent pixels are 0, 0, 0, 0.
// Both must have the same size and outlive the source.
class RowsWithAlpha : public RowSource {
public:
    RowsWithAlpha(const RasterImage& image, const AlphaPlane& alpha);
    int Width() const override { return image_.Width(); }
    int Height() const override { return image_.Height(); }
    bool HasAlpha() const override { return true; }
    const std::uint8_t* NextRow() override;

private:
    const RasterImage& image_;
    const AlphaPlane& alpha_;
    int next_ = 0;
    std::vector<std::uint8_t> row_;
};

// One colour channel of a pixel laid on white at coverage alpha, as it was before:
// the white taken off, then divided by the coverage.
std::uint8_t ChannelOffWhite(std::uint8_t onWhite, std::uint8_t alpha);

}  // namespace quoralt
