/*
 * Reads an uncompressed 24-bit BMP into a RasterImage. ReadBmp checks the header fields, then that
 * the file is long enough, and only then allocates the image and reads the rows straight into it.
 * Pixels are stored blue, green, red, as the image holds them, so only the order of the rows may
 * need turning round.
 */
#include <cstdio>

#include "image/readers/ReaderSupport.h"

namespace quoralt::readers {
namespace {

std::uint32_t U32(const std::uint8_t* p) {
    // Put together byte by byte, lowest first, so the machine's own byte order plays no part. The
    // casts come before the shifts because p[3] << 24 may not fit an int.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

RasterImage ReadBmp(InputFile& file) {
    std::uint8_t header[14 + 40] = {};
    // These 18 bytes end with the information header's size, which must be checked before the next
    // 36 are taken as its fields.
    file.ReadExactly(header, 14 + 4, "truncated BMP header");
    const std::uint32_t pixelOffset = U32(header + 10);
    const std::uint32_t infoSize = U32(header + 14);
    if (infoSize < 40) {
        ThrowReadError(file.Path(), "BMP information header of " + std::to_string(infoSize) +
                                        " bytes is not supported, only the Windows layout of 40 or more");
    }
    file.ReadExactly(header + 18, 36, "truncated BMP header");
    const auto width = static_cast<std::int32_t>(U32(header + 18));
    const auto storedHeight = static_cast<std::int32_t>(U32(header + 22));
    const std::uint16_t bitsPerPixel = U16(header + 28);
    const std::uint32_t compression = U32(header + 30);
    if (bitsPerPixel != 24) {
        ThrowReadError(file.Path(), "BMP with " + std::to_string(bitsPerPixel) +
                                        " bits per pixel is not supported, only 24");
    }
    if (compression != 0) {
        ThrowReadError(file.Path(),
                       "compressed BMP is not supported (compression " + std::to_string(compression) + ")");
    }
    // A negative height stores the top row first.
    const bool topDown = storedHeight < 0;
    // Widened before the sign is changed, as -2147483648 has no positive counterpart in 32 bits.
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(storedHeight) : storedHeight;
    if (width <= 0 || height == 0) {
        ThrowReadError(file.Path(), "the image has no pixels");
    }
    // Comes ahead of rowBytes * height, which two sides near the 32-bit limit would push past 64
    // bits.
    if (width > MaxSide || height > MaxSide) {
        AllocateImage(file.Path(), width, height);  // throws the size error
    }
    // Rows are padded to a multiple of four bytes: 5 pixels take 120 bits, and (120 + 31) / 32 = 4
    // words make 16 bytes for 15 of colour.
    const std::int64_t rowBytes = (static_cast<std::int64_t>(width) * 24 + 31) / 32 * 4;
    if (pixelOffset < 14 + infoSize || static_cast<std::int64_t>(pixelOffset) > file.Size()) {
        ThrowReadError(file.Path(), "bad BMP pixel data offset " + std::to_string(pixelOffset));
    }
    // The last row's padding has to be there too. Testing before the allocation means that a
    // header promising more rows than the file holds costs no image memory.
    if (file.Size() - pixelOffset < rowBytes * height) {
        ThrowReadError(file.Path(), "truncated BMP data");
    }
    RasterImage image = AllocateImage(file.Path(), width, height);
    std::fseek(file.Handle(), static_cast<long>(pixelOffset), SEEK_SET);
    // The file's rows have the image's own padded layout; padding is read too and cleared.
    for (int i = 0; i < image.Height(); ++i) {
        // Four rows stored bottom up go to y = 3, 2, 1 and 0.
        const int y = topDown ? i : image.Height() - 1 - i;
        std::uint8_t* row = image.Row(y);
        file.ReadExactly(row, static_cast<std::size_t>(rowBytes), "truncated BMP data");
        // Padding in a file may hold any bytes; once cleared, the row's memory depends on the
        // picture alone.
        for (std::size_t pad = image.RowBytes(); pad < static_cast<std::size_t>(rowBytes); ++pad) {
            row[pad] = 0;
        }
    }
    return image;
}

}  // namespace quoralt::readers
