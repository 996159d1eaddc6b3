/*
 * Makes and reshapes coverage planes, then joins one with its picture for output. Cropping and
 * adding rows on top each build a new plane and copy whole rows into it, leaving the source as it
 * was. RowsWithAlpha walks picture and plane in step, passing every colour byte through
 * ChannelOffWhite into a single row buffer that it reuses.
 */
#include "image/AlphaPlane.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/Error.h"

namespace quoralt {

AlphaPlane::AlphaPlane(int width, int height) {
    if (width < 0 || height < 0) {
        throw Error("Invalid image size", ErrorKind::InvalidInput);
    }
    // Dividing the limit avoids the overflow that multiplying first could cause; the height test
    // keeps the divisor from being zero.
    if (height > 0 && static_cast<std::size_t>(width) >
                          std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(height)) {
        throw Error("Image is too large", ErrorKind::TooLarge);
    }
    values_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);
    width_ = width;
    height_ = height;
}

// An empty plane counts as opaque, since no value in it differs from 255.
bool AlphaPlane::Opaque() const {
    return std::all_of(values_.begin(), values_.end(), [](std::uint8_t value) { return value == 255; });
}

AlphaPlane CroppedAlpha(const AlphaPlane& alpha, const PixelRect& selection) {
    // Right and bottom are exclusive: on a plane 8 wide, X1 = 10 and X2 = -5 give columns 0 to 7.
    const int left = std::clamp(std::min(selection.X1, selection.X2), 0, alpha.Width());
    const int right = std::clamp(std::max(selection.X1, selection.X2), 0, alpha.Width());
    const int top = std::clamp(std::min(selection.Y1, selection.Y2), 0, alpha.Height());
    const int bottom = std::clamp(std::max(selection.Y1, selection.Y2), 0, alpha.Height());
    if (left >= right || top >= bottom) {
        return alpha;  // a selection of nothing leaves the picture uncut too
    }
    AlphaPlane cropped(right - left, bottom - top);
    for (int y = top; y < bottom; ++y) {
        std::memcpy(cropped.Row(y - top), alpha.Row(y) + left, static_cast<std::size_t>(right - left));
    }
    return cropped;
}

AlphaPlane WithOpaqueRowsAbove(const AlphaPlane& alpha, int rows) {
    rows = std::max(rows, 0);
    if (alpha.Height() > std::numeric_limits<int>::max() - rows) {
        throw Error("Image is too large", ErrorKind::TooLarge);
    }
    // The constructor fills with 255, so the added top rows need no writing.
    AlphaPlane enlarged(alpha.Width(), alpha.Height() + rows);
    for (int y = 0; y < alpha.Height(); ++y) {
        std::memcpy(enlarged.Row(y + rows), alpha.Row(y), static_cast<std::size_t>(alpha.Width()));
    }
    return enlarged;
}

std::uint8_t ChannelOffWhite(std::uint8_t onWhite, std::uint8_t alpha) {
    if (alpha == 0) {
        return 0;
    }
    // Laid on white, a premultiplied channel gained the white its coverage let through.
    const int premultiplied = std::max(0, onWhite - (255 - alpha));
    // Adding half of alpha rounds to nearest: 177 at alpha 128 gives 177 - 127 = 50, then (12750 +
    // 64) / 128 = 100.
    return static_cast<std::uint8_t>(std::min(255, (premultiplied * 255 + alpha / 2) / alpha));
}

RowsWithAlpha::RowsWithAlpha(const RasterImage& image, const AlphaPlane& alpha)
    : image_(image), alpha_(alpha), row_(static_cast<std::size_t>(image.Width()) * 4) {
    if (alpha.Width() != image.Width() || alpha.Height() != image.Height()) {
        throw Error("The picture and its alpha differ in size", ErrorKind::InvalidInput);
    }
}

const std::uint8_t* RowsWithAlpha::NextRow() {
    // Calls past the end repeat the last row. The returned pointer's contents last only until the
    // next call.
    const int y = std::min(next_, image_.Height() - 1);
    next_ = y + 1;
    const std::uint8_t* colour = image_.Row(y);
    const std::uint8_t* coverage = alpha_.Row(y);
    std::uint8_t* out = row_.data();
    for (int x = 0; x < image_.Width(); ++x) {
        const std::uint8_t alpha = coverage[x];
        for (int channel = 0; channel < 3; ++channel) {
            out[channel] = ChannelOffWhite(colour[channel], alpha);
        }
        out[3] = alpha;
        colour += 3;
        out += 4;
    }
    return row_.data();
}

}  // namespace quoralt
