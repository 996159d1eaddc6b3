#pragma once

#include "capture/WebBrowser.h"
#include "image/PageText.h"

namespace quoralt {

// What the page shows as text, taken from the live document in our script world: each
// visible word with its box (one run per word, in the document's order; right-to-left
// words in visual order), same-origin frames and open shadow trees included at their
// place, and the text a one-line form control shows (never a password); every link
// (<a href>) with one box per line it spans and its absolute address, or for an
// anchor of the same page the row its target starts on; the h1 to h3 headings; the
// title. All in CSS pixels of the document laid out as the capture draws it: a box
// fixed to the view sits at the top of the page, or at its end when it hangs at the
// bottom of the view. Words stop at MaxPageWords and after 10 seconds on a huge
// page; links and headings are still taken then. Throws Error when the script fails,
// does not answer in time, or answers what cannot be read.
//
// From InnerScroller, the words are those of the scroll area FindInnerScroller finds,
// placed on its content as CaptureInnerScroller draws it.
enum class TextSource { Document, InnerScroller };
PageText CollectPageText(WebBrowser& browser, TextSource source = TextSource::Document);

}  // namespace quoralt
