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

}  // namespace quoralt
