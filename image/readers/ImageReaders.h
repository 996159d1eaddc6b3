#pragma once

#include <memory>
#include <string>

#include "image/RasterImage.h"
#include "image/RowSource.h"

namespace quoralt {

// Reads a PNG, a binary PPM (P6, maxval 255) or an uncompressed 24-bit BMP
// (bottom-up or top-down), chosen by the file's first bytes. PNG transparency
// is composed over white. Throws Error("Cannot read image \"<path>\": <reason>")
// for a file that cannot be opened, is truncated, damaged, empty of pixels or
// of another kind.
RasterImage ReadImageFile(const std::string& path);

// The same picture as rows, top row first, for a writer that encodes while reading.
// A binary PPM is read one row at a time and never held whole; other kinds are read
// whole first. Errors as ReadImageFile, from here or from NextRow.
std::unique_ptr<RowSource> OpenImageRows(const std::string& path);

}  // namespace quoralt
