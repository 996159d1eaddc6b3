#pragma once

#include "image/RasterImage.h"
#include "image/compare/PictureComparison.h"

namespace quoralt {

// A picture of a comparison, the size of its area: the later capture faded to pale
// grey, changed pixels red, anti-aliasing that moved yellow, and each changed region
// outlined in blue just outside its box. Where only the earlier capture had pixels,
// the picture is red.
RasterImage DiffPicture(const RasterImage& after, const PictureComparison& comparison);

}  // namespace quoralt
