#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image/RasterImage.h"
#include "writers/gif/NeuQuantNetwork.h"

namespace quoralt {

// Reduces one image to a colour map of at most N entries and maps colours to
// entries. Greys-only images get a fixed grey ramp, images of at most N
// colours keep exactly their own colours, and every other image goes through
// the NeuQuant network. No dithering: it only maps colours to indexes.
class ColorQuantizer {
public:
    enum class Mode { GreyRamp, ExactColors, Network };

    // Analyses the image and fills the first colorCount entries of colorMap
    // (3 bytes each, blue-green-red). The network needs colorCount >= 128.
    ColorQuantizer(const RasterImage& image, std::span<std::uint8_t> colorMap, int colorCount);

    // The colour-map index for a colour; -1 when the exact colours lack it.
    int IndexOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red) const;

    Mode GetMode() const { return mode_; }
    int ColorCount() const { return colorCount_; }

private:
    // Pixels times colours up to which the exact colours are found by a plain search.
    static constexpr std::size_t SmallSearchWork = std::size_t{1} << 20;

    bool CollectExactColors(const RasterImage& image);

    Mode mode_ = Mode::GreyRamp;
    int colorCount_ = 0;
    std::vector<std::uint32_t> exactColors_;  // blue | green << 8 | red << 16
    std::unique_ptr<NeuQuantNetwork> network_;
};

}  // namespace quoralt
