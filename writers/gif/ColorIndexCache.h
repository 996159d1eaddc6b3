#pragma once

#include <cstdint>
#include <vector>

#include "writers/gif/ColorQuantizer.h"

namespace quoralt {

// Remembers recent IndexOf answers of a quantizer in a direct-mapped table, so
// the many repeated colours of a page cost one table look-up each. Every
// answer is the quantizer's own; a slot just keeps the last colour that used it.
class ColorIndexCache {
public:
    explicit ColorIndexCache(const ColorQuantizer& quantizer, int slotBits = 16);

    int IndexOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
        const std::uint32_t color = static_cast<std::uint32_t>(blue) |
                                    static_cast<std::uint32_t>(green) << 8 |
                                    static_cast<std::uint32_t>(red) << 16;
        const std::uint32_t slot = (color * 0x9E3779B1u) >> shift_;
        if (colors_[slot] != color) {
            colors_[slot] = color;
            indexes_[slot] = static_cast<std::int16_t>(quantizer_.IndexOf(blue, green, red));
        }
        return indexes_[slot];
    }

private:
    static constexpr std::uint32_t NoColor = 0xFFFFFFFF;  // no 24-bit colour has it

    const ColorQuantizer& quantizer_;
    int shift_;
    std::vector<std::uint32_t> colors_;
    std::vector<std::int16_t> indexes_;
};

}  // namespace quoralt
