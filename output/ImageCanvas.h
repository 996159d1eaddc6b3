#pragma once

#include <optional>

#include "image/RasterImage.h"

namespace quoralt {

// A rectangle selection in image pixels: columns X1 to X2 - 1, rows Y1 to Y2 - 1.
struct ImageSelection {
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    bool operator==(const ImageSelection&) const = default;
};

// The image cut down to the selection's bounding rectangle (corners in any order, the
// part outside the image ignored); nullopt when the crop would change nothing or
// nothing of the image is selected.
std::optional<RasterImage> CroppedToSelection(const RasterImage& image, const ImageSelection& selection);

// The width and height CroppedToSelection leaves the image with, without cropping.
struct ImageSize {
    int Width = 0;
    int Height = 0;
};
ImageSize SizeAfterCrop(const RasterImage& image, const std::optional<ImageSelection>& selection);

// The image with rows added above it: same width, old pixel (x, y) at (x, y + rows).
// The new rows are black. Throws Error when the result would not fit in memory.
RasterImage WithRowsAbove(const RasterImage& image, int rows);

}  // namespace quoralt
