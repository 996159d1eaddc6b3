#pragma once

#include <string>
#include <vector>

#include "capture/WebBrowser.h"
#include "image/PageText.h"

namespace quoralt {

// What a crawl takes from a loaded page: what kind of document it is, the pages it
// links to and the places in it that links can name.
struct PageLinks {
    // The document's content type, such as "text/html" or "image/png".
    std::string ContentType;
    // Each absolute address once, in document order, without fragment: <a href> and
    // <area href> as the page stands after its scripts ran, resolved against its base.
    // Downloads (a download attribute, a declared type other than HTML), javascript:,
    // mailto: and every scheme but http:, https: and file: are left out.
    std::vector<std::string> Addresses;
    // Every id, and every a's name, with the row it starts on in CSS pixels of the
    // document; placed on the picture like the page's text.
    std::vector<PageAnchor> Anchors;

    // HTML or XHTML: a page a crawl follows, not a picture or a file shown as one.
    bool IsWebPage() const;
};

// At most this many of each are taken from one page.
constexpr int MostLinksPerPage = 20000;
constexpr int MostAnchorsPerPage = 20000;

// Takes them from the page the browser shows, in our own script world. Throws Error
// when the script fails or does not answer in time.
PageLinks CollectPageLinks(WebBrowser& browser);

}  // namespace quoralt
