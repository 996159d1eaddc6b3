/*
 * Sizes both tables to 2^slotBits slots, matching the shift that keeps the top slotBits bits of a
 * 32-bit hash: 16 bits give 65536 slots.
 */
#include "writers/gif/ColorIndexCache.h"

#include "base/Error.h"

namespace quoralt {

ColorIndexCache::ColorIndexCache(const ColorQuantizer& quantizer, int slotBits)
    : quantizer_(quantizer), shift_(32 - slotBits) {
    if (slotBits < 1 || slotBits > 24) {
        throw Error("Invalid colour cache size", ErrorKind::InvalidInput);
    }
    const std::size_t slots = std::size_t{1} << slotBits;
    colors_.assign(slots, NoColor);
    indexes_.assign(slots, 0);
}

}  // namespace quoralt
