/*
 * A combo box that remembers the last name chosen or set, ignoring empty ones.
 */
#include "app/dialogs/FontPickerStandIn.h"

namespace quoralt {

FontPickerStandIn::FontPickerStandIn() {
    signal_changed().connect([this] {
        const Glib::ustring text = get_active_text();
        if (!text.empty()) FontName_ = text;
    });
}

void FontPickerStandIn::SetFontName(const std::string& text) {
    if (text.empty()) return;
    FontName_ = text;
    append(text);
    set_active(static_cast<int>(get_model()->children().size()) - 1);
}

// Cuts at the first "="; without one, find gives npos and substr keeps the whole text.
void FontPickerStandIn::RestoreFontName(const std::string& stored) { SetFontName(stored.substr(0, stored.find('='))); }

}  // namespace quoralt
