#include "writers/pdf/PdfSheets.h"

#include <algorithm>
#include <cmath>

#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt {
namespace {

// Rows first..first+rows-1 drawn at `scale` points per pixel from the sheet's top,
// cut into strips a page image can hold.
void AddStrips(PdfSheet& sheet, int first, int rows, double width, double scale, double top) {
    for (int done = 0; done < rows;) {
        const int count = std::min(MaxPdfStripRows, rows - done);
        const double height = count * scale;
        sheet.Strips.push_back(PdfStrip{first + done, count, 0, top - height, width, height});
        top -= height;
        done += count;
    }
}

// Sheet after sheet of at most rowsPerSheet rows at the width fit. A fixed sheet
// height keeps every sheet the same paper; otherwise each page is as tall as its slice.
std::vector<PdfSheet> Slices(int height, std::int32_t pageWidth, double scale, int rowsPerSheet,
                             std::int32_t fixedSheetHeight) {
    std::vector<PdfSheet> sheets;
    for (int top = 0; top < height; top += rowsPerSheet) {
        const int rows = std::min(rowsPerSheet, height - top);
        PdfSheet sheet;
        sheet.Width = pageWidth;
        sheet.Height = fixedSheetHeight > 0 ? fixedSheetHeight
                                            : static_cast<std::int32_t>(std::ceil(rows * scale - 1e-9));
        AddStrips(sheet, top, rows, pageWidth, scale, sheet.Height);
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

}  // namespace

std::vector<PdfSheet> PlanPdfSheets(int width, int height, std::int32_t pageWidth, std::int32_t pageHeight,
                                    bool continueLongPages) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    const double widthFit = static_cast<double>(pageWidth) / width;
    if (pageHeight > MaxPdfPageUnits) {
        const int rowsPerSheet = std::max(1, static_cast<int>(std::floor(MaxPdfPageUnits / widthFit + 1e-9)));
        return Slices(height, pageWidth, widthFit, rowsPerSheet, 0);
    }
    if (continueLongPages && height * widthFit > pageHeight + 1e-9) {
        const int rowsPerSheet = std::max(1, static_cast<int>(std::floor(pageHeight / widthFit + 1e-9)));
        return Slices(height, pageWidth, widthFit, rowsPerSheet, pageHeight);
    }
    PdfSheet sheet;
    sheet.Width = pageWidth;
    sheet.Height = pageHeight;
    const PdfPlacedSize placed = FitImageToPage(width, height, pageWidth, pageHeight);
    if (height <= MaxPdfStripRows) {
        sheet.Strips.push_back(PdfStrip{0, height, 0, static_cast<double>(pageHeight - placed.Height),
                                        static_cast<double>(placed.Width),
                                        static_cast<double>(placed.Height)});
    } else {
        AddStrips(sheet, 0, height, placed.Width, static_cast<double>(placed.Height) / height, pageHeight);
    }
    return {std::move(sheet)};
}

}  // namespace quoralt
