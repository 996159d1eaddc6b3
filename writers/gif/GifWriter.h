#pragma once

#include <string>

#include "image/ImageIoParams.h"
#include "image/OutputStream.h"
#include "image/RasterImage.h"

namespace quoralt {

// The largest width or height a GIF can describe (16-bit fields).
constexpr int MaxGifSide = 65535;

// Writes one complete single-image GIF at the stream's current position: the
// image reduced to at most 2^BitsPerSample colours, one global colour table, a
// graphic control extension, the LZW image data, a comment extension.
// A short header write throws ShortWriteError before the image data. Throws
// Error, before writing anything, for an empty image or one wider or taller than
// 65535 pixels.
void WriteGif(OutputStream& stream, const RasterImage& image, const ImageIoParams& params);

// Creates (or replaces) the file and writes the image into it as GIF. An image
// the format cannot hold is refused before the file is created.
void SaveGifFile(const RasterImage& image, const ImageIoParams& params, const std::string& fileName);

}  // namespace quoralt
