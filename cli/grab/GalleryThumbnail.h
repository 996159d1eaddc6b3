#pragma once

#include <string>

#include "image/RasterImage.h"

namespace quoralt {

// --gallery in the worker: the top of the page, small, made before the page's picture
// goes to its writer.
RasterImage GalleryThumbnailOf(const RasterImage& page);
// Writes it beside the page's saved file as NAME.thumb.png (ThumbnailFileName), under
// a temporary name until whole. Throws Error.
void WriteGalleryThumbnail(const RasterImage& thumbnail, const std::string& savedFile);

}  // namespace quoralt
