/*
 * Reads binary PPM files: a text header of three numbers, then raw rows of red, green and blue
 * bytes. ReadPpmHeader validates the header and leaves the file at the first pixel byte, which
 * both ReadPpm and a row-by-row reader rely on. ReadPpm then fills an image row by row, swapping
 * each row to blue-green-red in place.
 */
#include <cctype>
#include <cstdio>
#include <utility>

#include "image/readers/ReaderSupport.h"

namespace quoralt::readers {
namespace {

// The character returned is already consumed, so the caller must use it as the first of its
// number. The line end that closes a comment is left to the outer loop, which skips it as white
// space.
int SkipSpaceAndComments(std::FILE* file) {
    int c = std::fgetc(file);
    while (c != EOF) {
        if (c == '#') {
            while (c != EOF && c != '\n' && c != '\r') {
                c = std::fgetc(file);
            }
        } else if (std::isspace(c)) {
            c = std::fgetc(file);
        } else {
            break;
        }
    }
    return c;
}

// A header number: decimal digits, followed by one white-space character.
std::int64_t ReadHeaderNumber(InputFile& file, const char* what) {
    int c = SkipSpaceAndComments(file.Handle());
    if (c == EOF) {
        ThrowReadError(file.Path(), "truncated PPM header");
    }
    if (!std::isdigit(c)) {
        ThrowReadError(file.Path(), std::string("bad PPM header: the ") + what + " is not a number");
    }
    std::int64_t value = 0;
    bool outOfRange = false;
    while (c != EOF && std::isdigit(c)) {
        value = value * 10 + (c - '0');
        // With the value reset whenever it passes 100,000,000, it never exceeds 1,000,000,009. The
        // remaining digits are still read, so a malformed or cut header is reported ahead of the
        // range.
        if (value > MaxSide * 100) {  // far above every limit, long before an overflow
            outOfRange = true;
            value = 0;
        }
        c = std::fgetc(file.Handle());
    }
    if (c == EOF) {
        ThrowReadError(file.Path(), "truncated PPM header");
    }
    // Exactly one character is consumed after the digits. After the maximum value this matters:
    // the next byte is a pixel, even if it happens to look like white space.
    if (!std::isspace(c)) {
        ThrowReadError(file.Path(), std::string("bad PPM header after the ") + what);
    }
    if (outOfRange) {
        ThrowReadError(file.Path(), std::string("the PPM ") + what + " is out of range");
    }
    return value;
}

}  // namespace

PpmHeader ReadPpmHeader(InputFile& file) {
    std::fseek(file.Handle(), 2, SEEK_SET);  // past "P6"
    const std::int64_t width = ReadHeaderNumber(file, "width");
    const std::int64_t height = ReadHeaderNumber(file, "height");
    const std::int64_t maxval = ReadHeaderNumber(file, "maximum value");
    if (maxval != 255) {
        ThrowReadError(file.Path(),
                       "PPM maximum value " + std::to_string(maxval) + " is not supported, only 255");
    }
    if (width <= 0 || height <= 0) {
        ThrowReadError(file.Path(), "the image has no pixels");
    }
    // Check the length before allocating, so a short file never costs memory.
    const std::int64_t dataStart = std::ftell(file.Handle());
    // Sides are compared first so the product stays small; larger ones pass here and must be
    // refused by the caller. A 2 x 2 image needs 12 bytes after the header, and extra bytes are
    // accepted.
    if (width <= MaxSide && height <= MaxSide && file.Size() - dataStart < width * height * 3) {
        ThrowReadError(file.Path(), "truncated PPM data");
    }
    return {width, height};
}

// The length must be a multiple of 3, as row[i + 2] is touched for each step. The bytes 10, 20, 30
// become 30, 20, 10.
void PpmRowToBgr(std::uint8_t* row, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; i += 3) {
        std::swap(row[i], row[i + 2]);  // red-green-blue to blue-green-red
    }
}

RasterImage ReadPpm(InputFile& file) {
    const auto [width, height] = ReadPpmHeader(file);
    RasterImage image = AllocateImage(file.Path(), width, height);
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* row = image.Row(y);
        file.ReadExactly(row, image.RowBytes(), "truncated PPM data");
        PpmRowToBgr(row, image.RowBytes());
    }
    return image;
}

}  // namespace quoralt::readers
