#include <algorithm>
#include <cmath>
#include <limits>

#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt {

namespace {

std::int32_t TruncateToInt32(long double value) {
    const long double truncated = std::trunc(value);
    constexpr auto lowest = static_cast<long double>(std::numeric_limits<std::int32_t>::min());
    constexpr auto highest = static_cast<long double>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::clamp(truncated, lowest, highest));
}

}  // namespace

PdfPlacedSize FitImageToPage(std::int32_t width, std::int32_t height, std::int32_t pageWidth,
                             std::int32_t pageHeight) {
    if (width == 0 || height == 0) {
        return {};
    }
    const double scaleX = static_cast<double>(pageWidth) / static_cast<double>(width);
    const double scaleY = static_cast<double>(pageHeight) / static_cast<double>(height);
    const double scale = std::min(scaleX, scaleY);
    // The scale is rounded to a double but the products are not: a product that is exactly
    // the page size in real arithmetic may therefore end one point short. Pages rely on it.
    PdfPlacedSize placed{TruncateToInt32(static_cast<long double>(width) * static_cast<long double>(scale)),
                         TruncateToInt32(static_cast<long double>(height) * static_cast<long double>(scale))};
    if (placed.Width == 0) {
        placed.Width = 1;
    }
    if (placed.Height == 0) {
        placed.Height = 1;
    }
    return placed;
}

}  // namespace quoralt
