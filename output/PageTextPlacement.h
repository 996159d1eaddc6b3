#pragma once

#include <optional>
#include <vector>

#include "image/PageText.h"
#include "image/PixelRect.h"

namespace quoralt {

// How a page's text follows its picture, in the order the picture is changed: scaled
// to the picture's pixels, cut to the kept area, moved down below a header line.
struct TextPlacement {
    // Picture pixels per unit of the text's coordinates (CSS pixels at capture time).
    double Scale = 1.0;
    // The picture the scaled text lies on.
    int PictureWidth = 0;
    int PictureHeight = 0;
    // The part of the picture kept, in its pixels, first corner top left; nullopt: all.
    std::optional<PixelRect> Kept;
    // The header line put above the kept part, and its words in the final picture's pixels.
    int HeaderHeight = 0;
    std::vector<PageWord> HeaderWords;
};

// The text placed as the picture is: what lies outside the kept part goes (a word whose
// middle is outside, a link box, a heading's row, an anchor's target), a box partly
// inside is cut to it; the header's words come first, then the page's in their order.
PageText PlacePageText(const PageText& text, const TextPlacement& placement);

}  // namespace quoralt
