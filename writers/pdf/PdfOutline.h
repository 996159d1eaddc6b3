#pragma once

#include <memory>
#include <vector>

#include "writers/pdf/PdfObjects.h"
#include "writers/pdf/PdfTextLayer.h"

namespace quoralt {

// The document outline's objects: the root and one item per entry, in entry order.
struct PdfOutlineObjects {
    std::unique_ptr<PdfDictionaryObject> Root;  // null when there is no entry
    std::vector<std::unique_ptr<PdfDictionaryObject>> Items;
};

// Nests the entries by level, each under the nearest entry before it of a lower level
// (a heading under its page, an h3 under the h2 or h1 above it), everything open,
// and lists the objects.
PdfOutlineObjects BuildPdfOutline(const std::vector<PdfOutlineEntry>& entries,
                                  std::vector<PdfObject*>& objects);

}  // namespace quoralt
