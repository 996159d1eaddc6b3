/*
 * Turns a paper list entry, or a name for one, into a page size in points. An entry number is the
 * index of its row in one constant table, so the rows have to keep the stored order of the list.
 */
#include "writers/pdf/PdfPaper.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quoralt {
namespace {

struct PaperRow {
    const char* Name;
    PaperSize Size;  // 0 x 0: the capture's own size
};

// The one paper table of the program. ISO sheets in points, rounded as readers show them.
constexpr std::array<PaperRow, 5> kPaper{{
    {"capture", {0, 0}},
    {"a3", {842, 1190}},
    {"a4", {595, 842}},
    {"a5", {421, 595}},
    {"a6", {298, 421}},
}};

}  // namespace

PaperSize PaperSizeForEntry(int entry, int imageWidth, int imageHeight, int pixelsPerPoint) {
    if (IsSheetEntry(entry)) {
        // IsSheetEntry has held the entry to 1..4, so the index stays inside the table.
        return kPaper[static_cast<std::size_t>(entry)].Size;
    }
    if (pixelsPerPoint <= 1) {
        return {imageWidth, imageHeight};
    }
    const auto points = [pixelsPerPoint](int pixels) {
        // Integer division rounded up: 1001 pixels at 2 per point give 1002 / 2 = 501.
        return (pixels + pixelsPerPoint - 1) / pixelsPerPoint;
    };
    return {points(imageWidth), points(imageHeight)};
}

bool IsSheetEntry(int entry) { return entry > CapturePaperEntry && entry <= LastPaperEntry; }

std::optional<int> PaperEntryNamed(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::size_t i = 0; i < kPaper.size(); ++i) {
        if (lower == kPaper[i].Name) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

}  // namespace quoralt
