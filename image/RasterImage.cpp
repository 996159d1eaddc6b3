/*
 * Holds the pixel block of a 24-bit image and maps row numbers counted from the top onto storage
 * that starts with the bottom row. The constructor sets size and stride; Row turns them into an
 * address, and SetPixel, Fill and the comparison reach pixels through it. Coordinates are not
 * checked, so callers keep them inside the image.
 */
#include "image/RasterImage.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/Error.h"
#include "image/LargePages.h"

namespace quoralt {

// Rounds up to whole 32-bit groups: width 5 is 120 bits, (120 + 31) / 32 = 4 groups, so 16 bytes
// for 15 of pixels.
std::size_t PaddedRowBytes(int width) { return (static_cast<std::size_t>(width) * 24 + 31) / 32 * 4; }

RasterImage::RasterImage(int width, int height) {
    if (width < 0 || height < 0) {
        throw Error("Invalid image size", ErrorKind::InvalidInput);
    }
    const std::size_t stride = PaddedRowBytes(width);
    if (height > 0 && stride > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(height)) {
        throw Error("Image is too large", ErrorKind::TooLarge);
    }
    const std::size_t size = stride * static_cast<std::size_t>(height);
    // Reserving gives the block its address before assign first writes to it; assign then stays
    // within the capacity and does not move it.
    pixels_.reserve(size);
    AskForLargePages(pixels_.data(), size);
    pixels_.assign(size, 0);
    width_ = width;
    height_ = height;
    stride_ = stride;
}

std::uint8_t* RasterImage::Row(int y) {
    return pixels_.data() + static_cast<std::size_t>(height_ - 1 - y) * stride_;
}

const std::uint8_t* RasterImage::Row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(height_ - 1 - y) * stride_;
}

void RasterImage::SetPixel(int x, int y, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    std::uint8_t* p = Pixel(x, y);
    p[0] = blue;
    p[1] = green;
    p[2] = red;
}

void RasterImage::Fill(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = Row(y);
        for (int x = 0; x < width_; ++x) {
            row[3 * x] = blue;
            row[3 * x + 1] = green;
            row[3 * x + 2] = red;
        }
    }
}

bool RasterImage::operator==(const RasterImage& other) const {
    if (width_ != other.width_ || height_ != other.height_) {
        return false;
    }
    // Compares RowBytes, not the stride, so padding never makes equal pictures differ.
    for (int y = 0; y < height_; ++y) {
        if (std::memcmp(Row(y), other.Row(y), RowBytes()) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace quoralt
