#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quoralt {

// The paper list of the settings and of the tools, in its stored order:
// 0 "Corresponding to capture size", 1 A3, 2 A4, 3 A5, 4 A6.
inline constexpr int CapturePaperEntry = 0;
inline constexpr int LastPaperEntry = 4;

struct PaperSize {
    std::int32_t Width = 0;  // points
    std::int32_t Height = 0;
    bool operator==(const PaperSize&) const = default;
};

// The page size for an entry of the paper list. A3 to A6 are their sheets in whole
// points; every other entry (0 capture size, -1 none chosen) gives the image's own
// size, one point for every pixelsPerPoint pixels (rounded up): a capture taken at a
// device scale of 2 keeps the page size of the same capture at scale 1.
PaperSize PaperSizeForEntry(int entry, int imageWidth, int imageHeight, int pixelsPerPoint = 1);

// Whether the entry is a sheet of paper (A3 to A6) rather than the capture's size.
bool IsSheetEntry(int entry);

// The entry a name stands for, letter case ignored: capture, a3, a4, a5, a6.
std::optional<int> PaperEntryNamed(const std::string& name);

}  // namespace quoralt
