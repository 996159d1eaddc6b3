#pragma once

#include <gtkmm.h>

#include <string>

namespace quoralt {

// Keeps FontName until the font picker takes its place in the settings
// dialog; same reading and writing calls as the picker.
class FontPickerStandIn : public Gtk::ComboBoxText {
public:
    FontPickerStandIn();
    const std::string& FontName() const { return FontName_; }
    // Takes the name; empty text changes nothing.
    void SetFontName(const std::string& text);
    // A stored name, with or without its "=" kind suffix.
    void RestoreFontName(const std::string& stored);

private:
    std::string FontName_;
};

}  // namespace quoralt
