#pragma once

#include <gtkmm.h>

#include <string>

namespace quoralt {

// Keeps FontName until the font picker takes its place in the settings dialog.
class FontPickerStandIn : public Gtk::ComboBoxText {
public:
    FontPickerStandIn();
    std::string FontName() const { return FontName_; }
    // Chooses the first entry whose text contains the name; no match, no change.
    void SetFontName(const std::string& name);

private:
    std::string FontName_;
};

}  // namespace quoralt
