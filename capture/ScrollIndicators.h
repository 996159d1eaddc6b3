#pragma once

#include "capture/WebBrowser.h"

namespace quoralt {

// WebKit shows an inner scroll area's overlay indicator for a few seconds after the
// area gets its scrollbar (as the page loads) or is scrolled, and a view drawn
// without composited layers paints it into every snapshot. While this lives, the
// page's inner scroll areas (boxes, also inside open shadow roots and frames of the
// same site, and frames) have no scrollbars: they clip and keep their scroll
// positions as before, and nothing moves, since an overlay scrollbar takes no room.
// An area whose scrollbar takes room is styled by the page and keeps it. Everything
// is put back when it ends. A page that does not answer keeps its indicators; never
// throws.
class ScrollIndicatorsOff {
public:
    explicit ScrollIndicatorsOff(WebBrowser& browser);
    ~ScrollIndicatorsOff();
    ScrollIndicatorsOff(const ScrollIndicatorsOff&) = delete;
    ScrollIndicatorsOff& operator=(const ScrollIndicatorsOff&) = delete;

private:
    WebBrowser& browser_;
    bool off_ = false;
};

}  // namespace quoralt
