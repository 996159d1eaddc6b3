#pragma once

#include <cstdint>

#include "image/RasterImage.h"

namespace quoralt {

// A picture handed to a writer one row at a time, top row first, each row
// 3 x Width() bytes in the order blue, green, red, or red, green, blue where
// RedFirst() says so (4 x Width() with alpha last where HasAlpha() says so). Lets a writer encode a file as
// it is read, or a band of an image, without a second full copy.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // True when each pixel is red, green, blue (as a PPM file holds it): the
    // writer then reorders nothing.
    virtual bool RedFirst() const { return false; }
    // True when each pixel has a fourth byte, its alpha. Only the PNG writer takes it.
    virtual bool HasAlpha() const { return false; }
    // The next row, valid until the following call. Throws Error when it cannot be had.
    virtual const std::uint8_t* NextRow() = 0;
};

// The rows top to top + count - 1 of an image, which must outlive the source.
class ImageRows : public RowSource {
public:
    explicit ImageRows(const RasterImage& image) : ImageRows(image, 0, image.Height()) {}
    ImageRows(const RasterImage& image, int top, int count) : image_(image), next_(top), end_(top + count) {
        height_ = count;
    }
    int Width() const override { return image_.Width(); }
    int Height() const override { return height_; }
    const std::uint8_t* NextRow() override { return image_.Row(next_ < end_ ? next_++ : end_ - 1); }

private:
    const RasterImage& image_;
    int next_;
    int end_;
    int height_;
};

}  // namespace quoralt
