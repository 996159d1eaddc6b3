#pragma once

#include <gdk/gdk.h>
#include <gtkmm/button.h>
#include <gtkmm/menuitem.h>

#include <functional>
#include <optional>
#include <string>

namespace quoralt {

// A key with its modifiers, e.g. Ctrl+S. Keyval 0 means no shortcut.
struct Shortcut {
    guint Key = 0;
    GdkModifierType Modifiers = GdkModifierType(0);
};

// A command shown by one button and one menu item that follow its caption,
// shortcut and enabled state. A disabled action does nothing, whichever way
// it is run: button, menu item, shortcut or code.
class Action {
public:
    // The caption marks its access key with "&", as in "&Save".
    Action(std::string caption, Shortcut shortcut, std::function<void()> handler);
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }

    // Runs the handler when the action is enabled; what code clicking its
    // button does. Failures go to the caller. Returns whether it ran.
    bool Execute();

    // The widgets that show the action. The menu item may keep a caption of
    // its own. Their clicks run Execute through `guard`, which keeps
    // failures from leaving the GTK callback.
    using Guard = std::function<void(const std::function<void()>&)>;
    void ShowOn(Gtk::Button& button, Guard guard);
    void ShowOn(Gtk::MenuItem& item, Guard guard, std::optional<std::string> ownCaption = std::nullopt);

    // True when the key event is this action's shortcut (enabled or not).
    bool Matches(const GdkEventKey& event) const;

private:
    void Refresh();

    std::string caption_;
    Shortcut shortcut_;
    std::function<void()> handler_;
    bool enabled_ = true;
    Gtk::Button* button_ = nullptr;
    Gtk::MenuItem* menuItem_ = nullptr;
    bool menuItemKeepsCaption_ = false;
};

// "&Save" as GTK writes it: "_Save" (a literal "_" doubled, "&&" a plain "&").
std::string MnemonicLabel(const std::string& caption);

}  // namespace quoralt
