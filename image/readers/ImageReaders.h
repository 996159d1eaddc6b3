#pragma once

#include <string>

#include "image/RasterImage.h"

namespace quoralt {

// Reads a PNG, a binary PPM (P6, maxval 255) or an uncompressed 24-bit BMP
// (bottom-up or top-down), chosen by the file's first bytes. PNG transparency
// is composed over white. Throws Error("Cannot read image \"<path>\": <reason>")
// for a file that cannot be opened, is truncated, damaged, empty of pixels or
// of another kind.
RasterImage ReadImageFile(const std::string& path);

}  // namespace quoralt
