#pragma once

#include <vector>

#include "image/PixelRect.h"

namespace quoralt {

struct PictureComparison;

// Boxes around the changed pixels of a comparison, top to bottom: changes closer than
// about RegionGap pixels share a box, and boxes that overlap become one. Each box is
// as tight as its changed pixels.
inline constexpr int RegionGap = 16;
std::vector<PixelRect> ChangedRegions(const PictureComparison& comparison);

}  // namespace quoralt
