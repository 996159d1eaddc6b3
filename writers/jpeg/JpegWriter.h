#pragma once

#include <string>

#include "image/ImageIoParams.h"
#include "image/OutputStream.h"
#include "image/RasterImage.h"

namespace quoralt {

// Writes one complete JPEG (JFIF) file at the stream's current position.
// A short write or an encoder error sets ioAborted; an encoder error also throws Error.
void WriteJpeg(OutputStream& stream, const RasterImage& image, const ImageIoParams& params, bool& ioAborted);

// Creates (or empties) the file and writes the image into it as JPEG.
// Clears ioAborted first.
void SaveJpegFile(const std::string& fileName, const RasterImage& image, const ImageIoParams& params,
                  bool& ioAborted);

}  // namespace quoralt
