#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image/PageText.h"
#include "writers/pdf/PdfObjects.h"
#include "writers/pdf/PdfSheets.h"

namespace quoralt {

class PdfTextFont;

// How the rows FirstRow..EndRow - 1 of a picture lie on their sheet: pixel (x, y)
// is at (Left + x * ScaleX, Top - (y - FirstRow) * ScaleY) points.
struct PdfSheetMapping {
    int FirstRow = 0;
    int EndRow = 0;
    double Left = 0;
    double Top = 0;
    double ScaleX = 0;
    double ScaleY = 0;
};

// A rectangle on a sheet, in points from its lower-left corner.
struct PdfRect {
    double Left = 0;
    double Bottom = 0;
    double Right = 0;
    double Top = 0;
};

// The mapping of each planned sheet of a picture imageWidth pixels wide.
std::vector<PdfSheetMapping> MapSheets(const std::vector<PdfSheet>& sheets, int imageWidth);
// The sheet holding most of the rows top..top + height (the one holding top when the
// box has no height); -1 when no sheet holds any of it.
int SheetHolding(const std::vector<PdfSheetMapping>& sheets, double top, double height);
PdfRect MapBox(const PdfSheetMapping& sheet, const TextBox& box);
// The sheet (its index) and the height in points where a row of the picture is drawn;
// a row off the picture is taken as its nearest edge.
std::pair<std::size_t, double> PlaceOfRow(const std::vector<PdfSheetMapping>& sheets, double row);
// [page /XYZ 0 top 0]: the left edge at that height, the reader's zoom kept.
std::unique_ptr<PdfArrayObject> PdfDestination(std::int32_t page, double top);

// One entry of the document outline: a captured page (level 0) or one of its headings (1 to 3).
struct PdfOutlineEntry {
    std::string Title;  // UTF-8
    int Level = 0;
    std::int32_t Page = 0;  // the page dictionary's object number
    double Top = 0;         // points
};

// What the text of one captured page adds to its sheets.
struct PdfPageTextParts {
    std::vector<std::string> Layers;  // per sheet: content stream operators, empty for none
    std::vector<std::vector<std::unique_ptr<PdfDictionaryObject>>> Links;  // per sheet: annotations
    std::vector<PdfOutlineEntry> Outline;
};

// The invisible words, links and outline entries of one captured page. pages holds
// the object number each sheet's page dictionary will get; font (null when the page has
// no words) is named fontName in the pages' resources.
PdfPageTextParts BuildPageText(const PageText& text, const std::vector<PdfSheetMapping>& sheets,
                               const std::vector<std::int32_t>& pages, PdfTextFont* font,
                               const std::string& fontName, std::int32_t firstSheetNumber);

}  // namespace quoralt
