#pragma once

#include "image/RasterImage.h"

namespace quoralt {

// Copies a width x height rectangle from (sourceX, sourceY) of source to
// (destX, destY) of dest unchanged. Parts outside either image are left out.
void CopyRect(const RasterImage& source, int sourceX, int sourceY, int width, int height, RasterImage& dest,
              int destX, int destY);

// Stretches the whole of source onto the whole of dest. Source pixels that
// fall on one destination pixel are combined with a bitwise AND of their
// bytes (white gives way to any colour, as a line drawing keeps its lines);
// an enlarged pixel is repeated. No smoothing. Equal sizes copy exactly.
void StretchAnd(const RasterImage& source, RasterImage& dest);

}  // namespace quoralt
