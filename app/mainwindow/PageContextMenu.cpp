/*
 * Adds the program's commands to WebKit's context menu and passes the user's choice to a handler.
 * One action per command is made at construction and reused by every menu. When a menu opens,
 * OnContextMenu lets AddItems ask the picker what was under the pointer and append the fitting
 * commands; activating one comes back through OnActivate, which finds the owner through the
 * action's Item. Both callbacks are called from C code, so exceptions end inside them.
 */
#include "app/mainwindow/PageContextMenu.h"

#include <webkit2/webkit2.h>

#include <cstddef>
#include <utility>

#include "base/IgnoredFailure.h"

namespace quoralt {

namespace {

// Fills items_ by index, so its length must match that array in the header; a fourth command needs
// both enlarged. The order here does not set the menu's order, which AddItems decides.
constexpr std::array<PageCommand, 3> Commands{PageCommand::HideElement, PageCommand::SelectElement,
                                              PageCommand::ShowHiddenElements};

// The names WebKit files the menu's actions under.
const char* ActionName(PageCommand command) {
    switch (command) {
        case PageCommand::HideElement:
            return "quoralt-hide-element";
        case PageCommand::SelectElement:
            return "quoralt-select-element";
        case PageCommand::ShowHiddenElements:
            return "quoralt-show-hidden-elements";
    }
    return "quoralt-page-command";
}

// What the user reads in the menu.
const char* Label(PageCommand command) {
    switch (command) {
        case PageCommand::HideElement:
            return "Hide from the capture";
        case PageCommand::SelectElement:
            return "Select this element";
        case PageCommand::ShowHiddenElements:
            return "Show hidden elements";
    }
    return "";
}

}  // namespace

PageContextMenu::PageContextMenu(WebBrowser& browser, ElementPicker& picker, Handler chosen)
    : browser_(browser), picker_(picker), chosen_(std::move(chosen)) {
    for (std::size_t i = 0; i < Commands.size(); ++i) {
        Item& item = items_[i];
        // The item's address becomes the signal's data below. It stays valid because items_ lies
        // inside this object, which cannot be copied.
        item.Owner = this;
        item.Command = Commands[i];
        // The new action's reference belongs to us until the destructor gives it up. The null type
        // means that activation carries no parameter.
        item.Action = g_simple_action_new(ActionName(item.Command), nullptr);
        g_signal_connect(item.Action, "activate", G_CALLBACK(&PageContextMenu::OnActivate), &item);
    }
    g_signal_connect(browser_.View(), "context-menu", G_CALLBACK(&PageContextMenu::OnContextMenu), this);
}

PageContextMenu::~PageContextMenu() {
    // Uses the view, so the browser must still exist here. The data pointer must be the one given
    // on connecting: this for the view, the item's address for its action.
    g_signal_handlers_disconnect_by_data(browser_.View(), this);
    // A menu still open holds the actions; they do nothing once we are gone.
    for (Item& item : items_) {
        g_signal_handlers_disconnect_by_data(item.Action, &item);
        g_object_unref(item.Action);
    }
}

int PageContextMenu::OnContextMenu(void*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                   void* data) {
    auto* self = static_cast<PageContextMenu*>(data);
    if (self->offered_) {
        try {
            // A failure here costs our commands but not the menu, since FALSE is returned on every
            // path.
            self->AddItems(menu);
        } catch (...) {
            LogIgnoredFailure("the menu opens without our commands");
        }
    }
    return FALSE;  // WebKit shows the menu
}

void PageContextMenu::AddItems(WebKitContextMenu* menu) {
    // Taken in any case, so that no later menu finds this one's element.
    const MenuTarget target = picker_.TakeMenuTarget();
    // A page that cancels the menu's event gets an empty menu, which WebKit does not show.
    if (webkit_context_menu_get_n_items(menu) == 0 || (!target.Element && target.Hidden == 0)) {
        return;
    }
    // At least one command is sure to follow the separator. With an element and nothing hidden,
    // two commands follow; with no element and two hidden, just the one to show them. New items
    // start with a floating reference that the menu takes over, so none is released here.
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    if (target.Element) {
        Append(menu, PageCommand::HideElement);
        Append(menu, PageCommand::SelectElement);
    }
    if (target.Hidden > 0) {
        Append(menu, PageCommand::ShowHiddenElements);
    }
}

// Looks the action up by command rather than by position, so the menu's order is free of the
// array's.
void PageContextMenu::Append(WebKitContextMenu* menu, PageCommand command) {
    for (const Item& item : items_) {
        if (item.Command == command) {
            webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(
                                                 G_ACTION(item.Action), Label(command), nullptr));
        }
    }
}

void PageContextMenu::OnActivate(GSimpleAction*, GVariant*, void* data) {
    const auto* item = static_cast<const Item*>(data);
    try {
        // An empty handler is allowed; calling it would throw, so the choice is then ignored.
        if (item->Owner->chosen_) {
            item->Owner->chosen_(item->Command);
        }
    } catch (...) {
        LogIgnoredFailure("a menu command must not unwind into GLib");
    }
}

}  // namespace quoralt
