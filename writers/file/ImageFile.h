#pragma once

#include <string>

#include "image/AlphaPlane.h"
#include "image/ImageIoParams.h"
#include "image/OutputFormat.h"
#include "image/RasterImage.h"

namespace quoralt {

// What a picture file is written with, beyond its pixels.
struct ImageFileOptions {
    ImageIoParams Params;               // resolution, PNG text chunks, GIF fields
    int Quality = 80;                   // JPEG and lossy WebP, 1 to 100
    bool Lossless = false;              // WebP: exact pixels
    const AlphaPlane* Alpha = nullptr;  // PNG: where the page is see-through
};

// Creates (or empties) the file at path and writes the picture into it in the
// format. Throws Error for a short write (naming the path), an encoder failure, a
// picture the format cannot hold, and a format that is not one picture file (PDF
// or none).
void WriteImageFile(OutputFormat format, const RasterImage& image, const ImageFileOptions& options,
                    const std::string& path);

}  // namespace quoralt
