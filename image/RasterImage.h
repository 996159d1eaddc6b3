#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quoralt {

// A 24-bit picture without alpha. Each pixel is three bytes: blue, green, red.
// Rows are padded to a multiple of 4 bytes and the block is stored bottom row
// first, as in a device-independent bitmap; Row(0) is still the top row.
class RasterImage {
public:
    static constexpr int BytesPerPixel = 3;

    RasterImage() = default;
    // Throws Error when the size is negative or the pixel block would not fit in memory.
    RasterImage(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    // Bytes from one row to the next, padding included.
    std::size_t Stride() const { return stride_; }
    // Pixel bytes of one row: 3 * width, padding excluded.
    std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * BytesPerPixel; }

    // Row y, counted from the top (0 = top row).
    std::uint8_t* Row(int y);
    const std::uint8_t* Row(int y) const;

    std::uint8_t* Pixel(int x, int y) { return Row(y) + static_cast<std::size_t>(x) * BytesPerPixel; }
    const std::uint8_t* Pixel(int x, int y) const {
        return Row(y) + static_cast<std::size_t>(x) * BytesPerPixel;
    }

    void SetPixel(int x, int y, std::uint8_t blue, std::uint8_t green, std::uint8_t red);
    // Fills every pixel with one colour.
    void Fill(std::uint8_t blue, std::uint8_t green, std::uint8_t red);

    // The whole block, bottom row first.
    const std::uint8_t* Data() const { return pixels_.data(); }
    std::uint8_t* Data() { return pixels_.data(); }

    bool operator==(const RasterImage& other) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// Row length in bytes for a 24-bit row of the given width, padded to 4 bytes.
std::size_t PaddedRowBytes(int width);

}  // namespace quoralt
