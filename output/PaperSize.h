#pragma once

#include <cstdint>

namespace quoralt {

struct PaperSize {
    std::int32_t Width = 0;  // points
    std::int32_t Height = 0;
    bool operator==(const PaperSize&) const = default;
};

// The page size of a PDF page for an entry of the paper size list: 1 A3, 2 A4, 3 A5;
// every other entry (0 "Corresponding to capture size", 4 "A6", -1 none chosen) gives the
// image's own size in pixels, used as points.
PaperSize PaperSizeForEntry(int entry, int imageWidth, int imageHeight);

}  // namespace quoralt
