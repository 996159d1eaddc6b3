#pragma once

#include <string>

#include "image/PageText.h"
#include "image/RasterImage.h"

namespace quoralt {

// A PDF page passes from the worker that captured it to the process that owns the
// document as a binary PPM file in a private folder: exact pixels, written quickly,
// and read back one row at a time. Written under a temporary name and renamed, so the
// owner never sees half a page. Throws Error when it cannot be written.
void WriteHandOverPage(const std::string& path, const RasterImage& image);

// The page's text (placed on the handed-over picture) goes beside it, in the file
// HandOverTextFile(path), written before the page so that it is there when the page is.
// Throws Error when it cannot be written.
inline std::string HandOverTextFile(const std::string& pagePath) { return pagePath + ".text.json"; }
void WriteHandOverText(const std::string& pagePath, const PageText& text);

}  // namespace quoralt
