#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/RasterImage.h"

namespace quoralt {

// A small picture of the top of a page, as a gallery shows it: at most maxWidth x
// maxHeight, each pixel the average of the pixels it covers. A page narrower than
// maxWidth keeps its width; only the top part of the page's shape is kept.
RasterImage MakeThumbnail(const RasterImage& page, int maxWidth, int maxHeight);

// A 64-bit perceptual hash of a picture: its grey values shrunk to 32 x 32, the
// lowest 8 x 8 frequencies of their cosine transform, one bit each for whether it
// lies above their median. Pictures alike in layout differ in few bits; a picture
// with no pixels hashes to 0.
std::uint64_t PerceptualHash(const RasterImage& picture);

// The number of bits in which two hashes differ.
int HammingDistance(std::uint64_t a, std::uint64_t b);

// Groups hashes of pictures that look alike: each joins the first group whose first
// member lies within maxDistance bits, or starts a group of its own. Returns each
// hash's group, numbered from 0 in the order the groups start.
std::vector<std::size_t> GroupSimilar(const std::vector<std::uint64_t>& hashes, int maxDistance);

}  // namespace quoralt
