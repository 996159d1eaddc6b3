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
// sets ioAborted and stops; an empty image sets ioAborted and writes nothing. A
// picture larger than WebpMaxSide a side, or an encoder failure, throws Error
// before anything is written.
void WriteWebp(OutputStream& stream, const RasterImage& image, const WebpOptions& options, bool& ioAborted);

// Creates (or empties) the file, clears ioAborted and writes the image into it as WebP.
void SaveWebpFile(const RasterImage& image, const WebpOptions& options, const std::string& fileName,
                  bool& ioAborted);

}  // namespace quoralt
