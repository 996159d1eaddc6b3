#pragma once

#include <cairomm/surface.h>

#include "image/AlphaPlane.h"
#include "image/RasterImage.h"

namespace quoralt {

// Copies a width x height rectangle of an ARGB32/RGB24 surface, from
// (sourceX, sourceY), to (destX, destY) of target, pixel for pixel. Translucent
// pixels are laid on white; their coverage goes to the same place of alpha when one
// is given (of target's size). Parts outside either picture are left out.
void CopySurfaceRect(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int sourceX, int sourceY, int width,
                     int height, RasterImage& target, int destX, int destY, AlphaPlane* alpha = nullptr);

// The whole surface as a picture of its own size.
RasterImage SurfaceToRaster(const Cairo::RefPtr<Cairo::ImageSurface>& surface);

// The same for a surface nobody else holds, which is used up: when its rows are
// private memory, they go back to the system as they are copied, so a whole page is
// not held twice. Rows in shared memory (WebKit hands its snapshots over that way)
// are only unmapped; their memory goes when the surface is dropped, at the end.
// A surface that is shared is copied as it is and left whole. When alpha is given,
// it becomes the surface's coverage.
RasterImage SurfaceToRasterReleasing(Cairo::RefPtr<Cairo::ImageSurface> surface, AlphaPlane* alpha = nullptr);

}  // namespace quoralt
