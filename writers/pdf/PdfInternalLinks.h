#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "writers/pdf/PdfTextLayer.h"

namespace quoralt {

// Where one picture of the document lies: its sheets and their page objects, and the
// places other pages' links may name (anchor name -> row of the picture).
struct PdfPlacedPicture {
    std::vector<PdfSheetMapping> Sheets;
    std::vector<std::int32_t> Pages;
    std::map<std::string, double> Anchors;
};

// A web link's target inside the document: a picture (counted from 0 in the order the
// pictures were added) and the fragment it names, empty for its top.
struct PdfLinkTarget {
    std::size_t Picture = 0;
    std::string Fragment;
};

// Tells for a link's address whether the document holds its page.
using PdfLinkTargets = std::function<std::optional<PdfLinkTarget>(const std::string& uri)>;

struct PdfDocument;

// Turns each web link whose address targets finds in the document into a jump to that
// picture: to its anchor's row when the fragment names one, else to its top. Links
// already turned stay as they are, so it may run again. Returns how many it turned.
std::size_t JumpWithinDocument(PdfDocument& document, const PdfLinkTargets& targets);

}  // namespace quoralt
