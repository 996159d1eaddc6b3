#pragma once

#include <string>

#include "image/ImageIoParams.h"
#include "image/OutputStream.h"
#include "image/RasterImage.h"
#include "image/RowSource.h"

namespace quoralt {

// Writes one complete JPEG (JFIF) file at the stream's current position.
// A short write or an encoder error sets ioAborted; an encoder error also throws Error.
void WriteJpeg(OutputStream& stream, const RasterImage& image, const ImageIoParams& params, bool& ioAborted);
// The same from rows handed over one at a time (a file being read, a band of an
// image); a source that throws stops the file, sets ioAborted and passes its error on.
void WriteJpeg(OutputStream& stream, RowSource& rows, const ImageIoParams& params, bool& ioAborted);

// Creates (or empties) the file and writes the image into it as JPEG.
// Clears ioAborted first.
void SaveJpegFile(const std::string& fileName, const RasterImage& image, const ImageIoParams& params,
                  bool& ioAborted);

}  // namespace quoralt
