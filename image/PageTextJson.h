#pragma once

#include <string_view>

#include "image/PageText.h"

namespace quoralt {

// The most words a page gives; the collecting script stops there too.
constexpr std::size_t MaxPageWords = 250000;

// What the page-text script returns, read into a PageText in the document's CSS
// pixels (from its top-left corner):
//   {"title": "...",
//    "words": [["text", left, top, width, height, rightToLeft], ...],
//    "links": [{"uri": "...", "row": null or number, "boxes": [[left, top, width, height], ...]}, ...],
//    "headings": [[level, "text", row], ...]}
// Keys it does not know are skipped. A word or box with a size that is not a finite
// number, or negative, is no word; a link without a box is dropped. Throws Error
// (BadData) on text that is not such JSON: nesting deeper than a few levels, a string
// that is not valid UTF-8, a number out of range, more than MaxPageWords words.
PageText ParsePageTextJson(std::string_view json);

// The same JSON of a PageText, as ParsePageTextJson reads it back: how a page's text
// travels between processes. Text that is not valid UTF-8 is written with U+FFFD in
// its place, so that the JSON always reads back.
std::string PageTextToJson(const PageText& text);

}  // namespace quoralt
