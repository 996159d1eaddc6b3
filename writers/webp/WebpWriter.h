#pragma once

#include <string>

#include "image/OutputStream.h"
#include "image/RasterImage.h"

namespace quoralt {

// WebP holds at most this many pixels a side.
constexpr int WebpMaxSide = 16383;

struct WebpOptions {
    // Lossy quality, 1 to 100; not used when Lossless.
    int Quality = 75;
    // Exact pixels instead of the lossy coder.
    bool Lossless = false;
};

// Writes one complete WebP file at the stream's current position. A short write
// throws ShortWriteError; an empty image throws Error and writes nothing, and so
// does a picture larger than WebpMaxSide a side or an encoder failure.
void WriteWebp(OutputStream& stream, const RasterImage& image, const WebpOptions& options);

// Creates (or empties) the file and writes the image into it as WebP.
void SaveWebpFile(const RasterImage& image, const WebpOptions& options, const std::string& fileName);

}  // namespace quoralt
