#pragma once

#include <string>

#include "image/ImageIoParams.h"
#include "image/OutputStream.h"
#include "image/RasterImage.h"
#include "image/RowSource.h"

namespace quoralt {

// Writes one complete JPEG (JFIF) file at the stream's current position.
// A short write throws ShortWriteError, an encoder error or an empty picture Error.
void WriteJpeg(OutputStream& stream, const RasterImage& image, const ImageIoParams& params);
// The same from rows handed over one at a time (a file being read, a band of an
// image); a source that throws stops the file and its error is passed on.
void WriteJpeg(OutputStream& stream, RowSource& rows, const ImageIoParams& params);

// Creates (or empties) the file and writes the image into it as JPEG.
void SaveJpegFile(const RasterImage& image, const ImageIoParams& params, const std::string& fileName);

}  // namespace quoralt
