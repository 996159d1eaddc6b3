#pragma once

#include <optional>

#include "image/PixelRect.h"
#include "image/RasterImage.h"

namespace quoralt {

// The part of a width x height image a crop to the selection keeps, corners put in
// order and cut to the image; nullopt when the crop would change nothing or nothing of
// the image is selected.
std::optional<PixelRect> CropArea(int width, int height, const PixelRect& selection);

// The image cut down to the selection's bounding rectangle (corners in any order, the
// part outside the image ignored); nullopt when the crop would change nothing or
// nothing of the image is selected.
std::optional<RasterImage> CroppedToSelection(const RasterImage& image, const PixelRect& selection);

// The width and height CroppedToSelection leaves the image with, without cropping.
struct ImageSize {
    int Width = 0;
    int Height = 0;
};
ImageSize SizeAfterCrop(const RasterImage& image, const std::optional<PixelRect>& selection);

// The image with rows added above it: same width, old pixel (x, y) at (x, y + rows).
// The new rows are black. Throws Error when the result would not fit in memory.
RasterImage WithRowsAbove(const RasterImage& image, int rows);

}  // namespace quoralt
