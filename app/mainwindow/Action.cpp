/*
 * Ties one command to a button and a menu item, so that both show its caption and enabled state.
 * The setters store a value and Refresh pushes it to whichever widgets ShowOn has registered;
 * clicks come back through the caller's guard into Execute. The widgets are kept as plain pointers
 * and the click lambdas capture this, so action and widgets must stay alive as long as the other
 * can reach them.
 */
#include "app/mainwindow/Action.h"

#include <gtkmm/accellabel.h>

#include <utility>

namespace quoralt {

std::string MnemonicLabel(const std::string& caption) {
    std::string label;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '&') {
            // A doubled "&" is consumed as a pair: "A&&B &C" becomes "A&B _C". A lone "&" at the
            // very end still becomes "_".
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                label += '&';
                ++i;
            } else {
                label += '_';
            }
        } else if (c == '_') {
            label += "__";
        } else {
            label += c;
        }
    }
    return label;
}

Action::Action(std::string caption, Shortcut shortcut, std::function<void()> handler)
    : caption_(std::move(caption)), shortcut_(shortcut), handler_(std::move(handler)) {}

void Action::SetCaption(const std::string& caption) {
    caption_ = caption;
    Refresh();
}

void Action::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Refresh();
}

bool Action::Execute() {
    // An action without a handler counts as not run, just like a disabled one.
    if (!enabled_ || !handler_) {
        return false;
    }
    // A copy: the handler may give the action a new handler while it runs.
    const std::function<void()> handler = handler_;
    handler();
    return true;
}

void Action::ShowOn(Gtk::Button& button, Guard guard) {
    button_ = &button;
    button.set_use_underline(true);
    button.signal_clicked().connect([this, guard] { guard([this] { Execute(); }); });
    Refresh();
}

void Action::ShowOn(Gtk::MenuItem& item, Guard guard, std::optional<std::string> ownCaption) {
    menuItem_ = &item;
    menuItemKeepsCaption_ = ownCaption.has_value();
    item.set_use_underline(true);
    // A caption of its own is written here once; Refresh then leaves it alone.
    item.set_label(MnemonicLabel(ownCaption.value_or(caption_)));
    if (shortcut_.Key != 0) {
        // Shown only: the window dispatches the shortcut itself, so that a
        // disabled action's shortcut does nothing.
        if (auto* label = dynamic_cast<Gtk::AccelLabel*>(item.get_child())) {
            label->set_accel(shortcut_.Key, static_cast<Gdk::ModifierType>(shortcut_.Modifiers));
        }
    }
    item.signal_activate().connect([this, guard] { guard([this] { Execute(); }); });
    Refresh();
}

bool Action::Matches(const GdkEventKey& event) const {
    if (shortcut_.Key == 0) {
        return false;
    }
    // Lock keys are masked out and letter case is folded, so Ctrl+S still matches with Caps Lock
    // on, while Ctrl+Shift+S does not.
    constexpr guint relevant = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK;
    return gdk_keyval_to_lower(event.keyval) == gdk_keyval_to_lower(shortcut_.Key) &&
           (event.state & relevant) == (static_cast<guint>(shortcut_.Modifiers) & relevant);
}

void Action::Refresh() {
    if (button_ != nullptr) {
        button_->set_label(MnemonicLabel(caption_));
        button_->set_sensitive(enabled_);
    }
    if (menuItem_ != nullptr) {
        if (!menuItemKeepsCaption_) {
            menuItem_->set_label(MnemonicLabel(caption_));
        }
        menuItem_->set_sensitive(enabled_);
    }
}

}  // namespace quoralt
