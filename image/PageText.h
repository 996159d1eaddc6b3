#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quoralt {

// A box on a captured picture, in its pixels, from its top-left corner.
struct TextBox {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool operator==(const TextBox&) const = default;
};

// One word as the page drew it: its characters (UTF-8, in reading order for
// left-to-right words, in visual order for right-to-left ones) and its box.
struct PageWord {
    std::string Text;
    TextBox Box;
    bool RightToLeft = false;
};

// A link of the page: one box per line it spans. Either an address to open, or a place
// further up or down the same picture (the row its target starts on).
struct PageLink {
    std::vector<TextBox> Boxes;
    std::string Uri;                  // empty for a place on the same page
    std::optional<double> TargetRow;  // set for a place on the same page
};

// A heading (h1 = 1 to h3 = 3) and the row of the picture it starts on.
struct PageHeading {
    int Level = 1;
    std::string Text;
    double Row = 0;
};

// A place a link from another page can name after "#": an element's id (or an a's
// name) and the row of the picture it starts on.
struct PageAnchor {
    std::string Name;
    double Row = 0;
};

// What a captured page says, placed on the picture it comes with: the words in the
// document's order, its links and headings, and its title. Coordinates are in the
// picture's own pixels, after any crop and header, so a writer needs only to map the
// picture onto its pages.
struct PageText {
    std::string Title;
    std::vector<PageWord> Words;
    std::vector<PageLink> Links;
    std::vector<PageHeading> Headings;
    // Taken only where links between captured pages are followed (a crawl).
    std::vector<PageAnchor> Anchors = {};

    bool Empty() const { return Title.empty() && Words.empty() && Links.empty() && Headings.empty(); }
};

}  // namespace quoralt
