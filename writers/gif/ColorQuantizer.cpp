/*
 * Builds a colour map for one image and later maps colours to its entries. The constructor tries a
 * grey ramp, then the image's own colours, and trains the network only when both fail. The mode it
 * settles on decides which state IndexOf reads, so look-ups match the map only for the image it
 * was built from.
 */
#include "writers/gif/ColorQuantizer.h"

#include <algorithm>

#include "base/Error.h"

namespace quoralt {

namespace {

// Blue 1, green 2, red 3 pack to 0x030201. The collected colours and the look-up must use the same
// packing to match.
std::uint32_t PackColor(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    return static_cast<std::uint32_t>(blue) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(red) << 16;
}

// An image without pixels counts as grey, so the later ways always have at least one pixel.
bool IsGreyOnly(const RasterImage& image) {
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        for (int x = 0; x < image.Width(); ++x, p += 3) {
            if (p[0] != p[1] || p[1] != p[2]) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

ColorQuantizer::ColorQuantizer(const RasterImage& image, std::span<std::uint8_t> colorMap, int colorCount)
    : colorCount_(colorCount) {
    if (colorCount < 1 || colorMap.size() < 3 * static_cast<std::size_t>(colorCount)) {
        throw Error("The colour map is too small for the colour count", ErrorKind::InvalidInput);
    }
    if (IsGreyOnly(image)) {
        mode_ = Mode::GreyRamp;
        // With 16 entries the step is 16 and the levels run 0, 16 up to 240; white therefore
        // becomes 240.
        const double levelStep = 256.0 / colorCount;
        for (int i = 0; i < colorCount; ++i) {
            const auto level = static_cast<std::uint8_t>(static_cast<int>(levelStep * i));
            std::fill_n(colorMap.begin() + 3 * i, 3, level);
        }
        return;
    }
    // Only as many entries as there are colours get written; the rest of the map keeps what the
    // caller had in it.
    if (CollectExactColors(image)) {
        mode_ = Mode::ExactColors;
        for (std::size_t i = 0; i < exactColors_.size(); ++i) {
            colorMap[3 * i] = static_cast<std::uint8_t>(exactColors_[i]);
            colorMap[3 * i + 1] = static_cast<std::uint8_t>(exactColors_[i] >> 8);
            colorMap[3 * i + 2] = static_cast<std::uint8_t>(exactColors_[i] >> 16);
        }
        return;
    }
    // Checked only now, because grey images and those with few colours work with smaller maps too.
    if (colorCount < 128) {
        throw Error("Colour reduction to fewer than 128 colours is not supported", ErrorKind::Unsupported);
    }
    mode_ = Mode::Network;
    // The failed collection left its first colours here, and the network does not use them.
    exactColors_.clear();
    exactColors_.shrink_to_fit();
    network_ = std::make_unique<NeuQuantNetwork>(colorCount);
    network_->Learn(image);
    network_->Finish(colorMap);
    network_->BuildIndex();
}

// Gathers the distinct colours in the order they are met, row 0 first; a colour's position is its
// map index. Gives up at the first colour beyond the limit.
bool ColorQuantizer::CollectExactColors(const RasterImage& image) {
    const auto limit = static_cast<std::size_t>(colorCount_);
    // 100 by 100 pixels with a limit of 100 make 1000000 steps, within the 1048576 allowed for
    // searching; a limit of 256 makes 2560000 and takes the bit table.
    const auto pixels = static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height());
    // A small picture is cheaper to search than to give a table of every colour.
    const bool searchList = pixels * limit <= SmallSearchWork;
    // Otherwise one bit per 24-bit colour: 2 MiB, and no search per pixel.
    std::vector<std::uint64_t> seen(searchList ? 0 : std::size_t{1} << 18, 0);
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        for (int x = 0; x < image.Width(); ++x, p += 3) {
            const std::uint32_t color = PackColor(p[0], p[1], p[2]);
            if (searchList) {
                if (std::find(exactColors_.begin(), exactColors_.end(), color) != exactColors_.end()) {
                    continue;
                }
            } else {
                // The upper 18 bits of the colour choose the word and the lower 6 the bit: colour
                // 65 is bit 1 of word 1.
                std::uint64_t& word = seen[color >> 6];
                const std::uint64_t bit = std::uint64_t{1} << (color & 63);
                if ((word & bit) != 0) {
                    continue;
                }
                word |= bit;
            }
            // Tested only for a new colour and before adding it, so an image with exactly the
            // limit still succeeds.
            if (exactColors_.size() == limit) {
                return false;  // the (N+1)-th colour
            }
            exactColors_.push_back(color);
        }
    }
    return true;
}

int ColorQuantizer::IndexOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red) const {
    switch (mode_) {
        case Mode::GreyRamp:
            // Red stands for all three samples, which are equal in a grey image. Red 200 with 128
            // entries gives index 100, whose level is 200; red 255 gives 127, so the index stays
            // in range.
            return red * colorCount_ / 256;
        case Mode::ExactColors: {
            const auto found =
                std::find(exactColors_.begin(), exactColors_.end(), PackColor(blue, green, red));
            return found == exactColors_.end() ? -1 : static_cast<int>(found - exactColors_.begin());
        }
        case Mode::Network:
            return network_->IndexOf(blue, green, red);
    }
    return -1;
}

}  // namespace quoralt
