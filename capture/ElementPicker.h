#pragma once

#include <optional>
#include <string>

#include "capture/WebBrowser.h"
#include "image/PixelRect.h"

struct _WebKitUserScript;

namespace quoralt {

// What our listener saw of the context menu about to open.
struct MenuTarget {
    // The menu was opened on an element of the top document, which is now the chosen one.
    bool Element = false;
    // How many elements this page has hidden from the capture.
    int Hidden = 0;
};

// The element the user opened the browser's context menu on, and what can be done
// with it. WebKit's hit test names no element, so a capture-phase "contextmenu"
// listener in our own script world records the first target of each trusted event:
// the page can neither see that record nor forge it, and on the window in the
// capture phase ours is the first listener, so the page cannot stop it either. A
// page that cancels the event gets no menu. Hidden elements and the chosen one
// belong to the document: a new page starts with nothing hidden.
class ElementPicker {
public:
    // Installs the listener into every document the top frame loads from now on.
    explicit ElementPicker(WebBrowser& browser);
    ~ElementPicker();
    ElementPicker(const ElementPicker&) = delete;
    ElementPicker& operator=(const ElementPicker&) = delete;

    // For a context menu about to open: makes the element our listener recorded for
    // it the chosen one. A menu our listener did not see (one opened in a frame)
    // chooses nothing. Throws Error when the page does not answer.
    MenuTarget TakeMenuTarget();

    // Makes the first element of the page the CSS selector matches the chosen one;
    // returns false when none matches. Throws Error when the page does not answer.
    bool ChooseFirstMatch(const std::string& selector);

    // Hides the chosen element from the capture: visibility hidden, so the layout
    // stays as it is. Throws Error when no element is chosen or it has left the page.
    void HideChosen();
    // Shows every element hidden on this page again; returns how many. Throws Error.
    int ShowHidden();
    // The chosen element's border box where a whole-page capture of the page as it
    // is now puts it, in CSS pixels, not clipped to the picture. Throws Error when no
    // element is chosen, it has left the page, or it lies outside the area captured.
    PixelRect ChosenBox();

private:
    WebBrowser& browser_;
    _WebKitUserScript* listener_ = nullptr;
};

// The part of box that lies in a picture of width x height; nullopt when none does.
std::optional<PixelRect> ClipToPicture(const PixelRect& box, int width, int height);

}  // namespace quoralt
