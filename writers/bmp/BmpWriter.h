#pragma once

#include <cstdint>
#include <string>

#include "image/ImageIoParams.h"
#include "image/OutputStream.h"
#include "image/RasterImage.h"

namespace quoralt {

// Writes a complete 24-bit bottom-up BMP at the stream's current position.
// The headers go out first with placeholders and are rewritten with the final
// sizes at the end; a short write throws ShortWriteError and leaves the placeholders.
void WriteBmp(OutputStream& stream, const RasterImage& image, const ImageIoParams& params);

// Creates (or empties) the file and writes the image into it.
void SaveBmpFile(const RasterImage& image, const ImageIoParams& params, const std::string& fileName);

// Dots per inch as pixels per metre, rounded to nearest with halves to even
// (300 gives 11811).
std::int32_t DpiToPixelsPerMetre(std::int32_t dpi);

}  // namespace quoralt
