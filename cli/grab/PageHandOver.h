#pragma once

#include <string>

#include "image/RasterImage.h"

namespace quoralt {

// A PDF page passes from the worker that captured it to the process that owns the
// document as a binary PPM file in a private folder: exact pixels, written quickly,
// and read back one row at a time. Written under a temporary name and renamed, so the
// owner never sees half a page. Throws Error when it cannot be written.
void WriteHandOverPage(const std::string& path, const RasterImage& image);

}  // namespace quoralt
