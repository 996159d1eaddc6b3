/*
 * Cuts pictures down to a selection and adds rows on top of them, building a new picture and
 * leaving the source untouched. CropArea turns a selection into a usable area, CroppedToSelection
 * copies that area row by row, and SizeAfterCrop works out the resulting size without copying
 * pixels.
 */
#include "output/ImageCanvas.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/Error.h"

namespace quoralt {

std::optional<PixelRect> CropArea(int width, int height, const PixelRect& selection) {
    // A selection may be dragged in either direction and past the edges: X1 = 90 and X2 = -10 on a
    // width of 100 become 0 to 90. The right and bottom edges are exclusive.
    const int left = std::clamp(std::min(selection.X1, selection.X2), 0, width);
    const int right = std::clamp(std::max(selection.X1, selection.X2), 0, width);
    const int top = std::clamp(std::min(selection.Y1, selection.Y2), 0, height);
    const int bottom = std::clamp(std::max(selection.Y1, selection.Y2), 0, height);
    if (left >= right || top >= bottom) {
        return std::nullopt;
    }
    if (left == 0 && top == 0 && right == width && bottom == height) {
        return std::nullopt;
    }
    return PixelRect{left, top, right, bottom};
}

std::optional<RasterImage> CroppedToSelection(const RasterImage& image, const PixelRect& selection) {
    const std::optional<PixelRect> area = CropArea(image.Width(), image.Height(), selection);
    if (!area) {
        return std::nullopt;
    }
    const int left = area->X1;
    const int top = area->Y1;
    const int bottom = area->Y2;
    RasterImage cropped(area->X2 - left, bottom - top);
    for (int y = top; y < bottom; ++y) {
        // The length is the cropped row's, as the source row is longer whenever columns are cut
        // off.
        std::memcpy(cropped.Row(y - top), image.Pixel(left, y), cropped.RowBytes());
    }
    return cropped;
}

ImageSize SizeAfterCrop(const RasterImage& image, const std::optional<PixelRect>& selection) {
    if (!selection) {
        return {image.Width(), image.Height()};
    }
    // These bounds must follow CropArea's, or the size would disagree with the picture
    // CroppedToSelection makes.
    const int left = std::clamp(std::min(selection->X1, selection->X2), 0, image.Width());
    const int right = std::clamp(std::max(selection->X1, selection->X2), 0, image.Width());
    const int top = std::clamp(std::min(selection->Y1, selection->Y2), 0, image.Height());
    const int bottom = std::clamp(std::max(selection->Y1, selection->Y2), 0, image.Height());
    if (left >= right || top >= bottom) {
        return {image.Width(), image.Height()};  // nothing selected: no crop
    }
    return {right - left, bottom - top};
}

RasterImage WithRowsAbove(const RasterImage& image, int rows) {
    rows = std::max(rows, 0);
    // Subtracting from the maximum avoids the overflow that adding the two heights could cause; it
    // relies on rows being non-negative by now.
    if (image.Height() > std::numeric_limits<int>::max() - rows) {
        throw Error("Image is too large", ErrorKind::TooLarge);
    }
    // The top rows are left for the caller to paint, as WithHeader does.
    RasterImage enlarged(image.Width(), image.Height() + rows);
    for (int y = 0; y < image.Height(); ++y) {
        std::memcpy(enlarged.Row(y + rows), image.Row(y), image.RowBytes());
    }
    return enlarged;
}

}  // namespace quoralt
