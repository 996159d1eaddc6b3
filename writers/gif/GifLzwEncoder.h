#pragma once

#include <cstdint>
#include <span>

#include "image/OutputStream.h"

namespace quoralt {

// Writes the image data block of a GIF image: the LZW minimum code size byte,
// the data sub-blocks (at most 254 bytes each) and the zero terminator.
// indexes holds width x height colour indexes, top row first; interlaced feeds
// the rows in the four GIF passes. Codes are 9 to 12 bits for 8 bits per
// pixel; a full table is cleared. Short writes go unnoticed here.
void GifLzwEncode(OutputStream& stream, int width, int height, bool interlaced,
                  std::span<const std::uint8_t> indexes, int bitsPerPixel);

// The order in which rows are stored: top to bottom, or the interlaced passes.
template <typename Visit>
void ForEachGifRow(int height, bool interlaced, Visit visit) {
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            visit(y);
        }
        return;
    }
    constexpr int starts[] = {0, 4, 2, 1};
    constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass]) {
            visit(y);
        }
    }
}

}  // namespace quoralt
