#pragma once

#include <cstdint>

#include "controls/preview/PreviewModel.h"

namespace quoralt {

// Paints what the view shows of the preview into a block of 32-bit pixels in
// Cairo's RGB24 layout (0x00RRGGBB in native byte order): the image at the
// model's zoom and scroll position, filtered linearly, and the background
// colour around it. Only the visible area is computed, so a page of any
// height costs no more than the view's size.
void PaintPreviewArea(const PreviewModel& model, std::uint32_t* pixels, int strideInPixels, int width,
                      int height);

}  // namespace quoralt
