#pragma once

#include <string>

#include "image/RasterImage.h"

namespace quoralt {

// Reads a capture for a comparison: a JPEG (baseline or progressive) here, and what
// ReadImageFile reads (PNG, BMP, PPM) there. Throws Error("Cannot read image
// \"<path>\": <reason>") for a file that cannot be read.
RasterImage ReadCaptureFile(const std::string& path);

// Whether a capture in this format can be compared: by its extension, jpg, png or bmp.
bool ComparableCaptureFile(const std::string& path);

}  // namespace quoralt
