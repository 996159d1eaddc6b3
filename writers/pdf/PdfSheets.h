#pragma once

#include <cstdint>
#include <vector>

namespace quoralt {

// The largest page side common readers accept, in units (points).
inline constexpr std::int32_t MaxPdfPageUnits = 14400;
// The most rows one page image holds: JPEG allows 65,500 a side; whole 16-row
// blocks keep the joins on the coder's block edges.
inline constexpr int MaxPdfStripRows = 65488;

// Rows Top to Top + Rows - 1 of the capture, drawn into the rectangle X, Y (its
// lower-left corner), Width x Height points of its sheet.
struct PdfStrip {
    int Top = 0;
    int Rows = 0;
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
};

// One page of the document with the strips it shows, top strip first.
struct PdfSheet {
    std::int32_t Width = 0;  // points
    std::int32_t Height = 0;
    std::vector<PdfStrip> Strips;
};

// How a capture of width x height pixels goes onto pages of pageWidth x pageHeight
// points, every row exactly once and in order:
// - it fits the sheet (or continueLongPages is off): one sheet, the whole capture
//   scaled to fit from the top-left corner, as FitImageToPage places it;
// - continueLongPages and taller than the sheet's proportion: sheet-height slices at
//   the width fit, one per sheet, the last one shorter;
// - a page taller than readers accept (a capture-size page of a long capture): slices
//   of at most MaxPdfPageUnits at the width fit, each on a page as tall as its slice.
// Any placement taller than MaxPdfStripRows rows is drawn as several strips that meet
// without a gap.
std::vector<PdfSheet> PlanPdfSheets(int width, int height, std::int32_t pageWidth, std::int32_t pageHeight,
                                    bool continueLongPages);

}  // namespace quoralt
