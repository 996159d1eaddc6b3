#pragma once

#include <array>
#include <functional>

#include "app/mainwindow/PageBrowser.h"
#include "capture/ElementPicker.h"
#include "capture/WebBrowser.h"

struct _GSimpleAction;
struct _GVariant;
union _GdkEvent;
struct _WebKitContextMenu;
struct _WebKitHitTestResult;

namespace quoralt {

// Our commands at the end of the browser's context menu: "Hide from the capture"
// and "Select this element" when the menu was opened on an element of the page,
// "Show hidden elements" while the page has hidden ones. A page that cancels the
// menu's event gets no menu, and so none of them. The user's choice goes to the
// handler from a GLib callback: the handler shows its own failures, and whatever
// still escapes it is logged and dropped here.
class PageContextMenu {
public:
    using Handler = std::function<void(PageCommand)>;

    PageContextMenu(WebBrowser& browser, ElementPicker& picker, Handler chosen);
    ~PageContextMenu();
    PageContextMenu(const PageContextMenu&) = delete;
    PageContextMenu& operator=(const PageContextMenu&) = delete;

    // While false the menu opens as WebKit made it.
    void SetOffered(bool offered) { offered_ = offered; }

private:
    struct Item {
        PageContextMenu* Owner = nullptr;
        PageCommand Command = PageCommand::HideElement;
        _GSimpleAction* Action = nullptr;
    };

    static int OnContextMenu(void* view, _WebKitContextMenu* menu, _GdkEvent* event,
                             _WebKitHitTestResult* hit, void* data);
    static void OnActivate(_GSimpleAction* action, _GVariant* parameter, void* data);
    void AddItems(_WebKitContextMenu* menu);
    void Append(_WebKitContextMenu* menu, PageCommand command);

    WebBrowser& browser_;
    ElementPicker& picker_;
    Handler chosen_;
    bool offered_ = true;
    std::array<Item, 3> items_;
};

}  // namespace quoralt
