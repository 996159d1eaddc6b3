#pragma once

#include <string>
#include <vector>

#include "image/AlphaPlane.h"
#include "image/ImageIoParams.h"
#include "image/OutputStream.h"
#include "image/RasterImage.h"
#include "image/RowSource.h"

namespace quoralt {

// Writes one complete 24-bit PNG file (32-bit where the rows have alpha) at the stream's current position,
// rows taken one at a time from the source (no copy of the whole picture). The resolution comes from DpiX and
// DpiY, the text chunks from PngText. A short write throws ShortWriteError; a libpng error or an empty
// picture throws Error. The compression suits screenshots: large flat areas and text.
void WritePng(OutputStream& stream, RowSource& rows, const ImageIoParams& params);
// Rows of one palette index a pixel (at most 256 colours), stored with that palette.
void WritePng(OutputStream& stream, RowSource& indexRows, const std::vector<Colour>& palette,
              const ImageIoParams& params);
// The same from a whole image, stored as grey or with a palette when that keeps every
// pixel (see PngPixelLayout.h): text pages and flat colours take a third of the bytes.
void WritePng(OutputStream& stream, const RasterImage& image, const ImageIoParams& params);

// Creates (or empties) the file and writes the image into it as PNG.
void SavePngFile(const RasterImage& image, const ImageIoParams& params, const std::string& fileName);
// The same with the picture's coverage: a 32-bit PNG, or a 24-bit one when the plane
// is empty or lets nothing through.
void SavePngFile(const RasterImage& image, const AlphaPlane& alpha, const ImageIoParams& params,
                 const std::string& fileName);

}  // namespace quoralt
