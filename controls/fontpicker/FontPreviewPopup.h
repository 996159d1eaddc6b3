#pragma once

#include <gtkmm.h>

#include <string>

namespace quoralt {

// The floating preview beside the open font list: a borderless popup that
// never takes the keyboard focus. A strip at the top names the font; the rest
// shows the sample text in that font, bold, 24 pixels high.
class FontPreviewPopup : public Gtk::Window {
public:
    FontPreviewPopup();

    void SetPreviewSize(int width, int height);

    // Face of the sample text.
    const std::string& SampleFace() const { return sampleFace_; }
    void SetSampleFace(const std::string& face);
    // PanelPreview's caption.
    const std::string& SampleText() const { return sampleText_; }
    void SetSampleText(const std::string& text);
    // PanelFontName's caption.
    const std::string& NameCaption() const { return nameCaption_; }
    void SetNameCaption(const std::string& name);
    bool NameStripVisible() const { return PanelFontName.get_visible(); }
    void SetNameStripVisible(bool visible);

    // Shows the window at (x, y) without taking the focus from the list.
    void ShowWithoutActivating(int x, int y);

private:
    bool DrawFontName(const Cairo::RefPtr<Cairo::Context>& cr);
    bool DrawPreview(const Cairo::RefPtr<Cairo::Context>& cr);

    std::string sampleFace_;
    std::string sampleText_;
    std::string nameCaption_;
    Gtk::Box layout_{Gtk::ORIENTATION_VERTICAL};
    Gtk::DrawingArea PanelFontName;
    Gtk::DrawingArea PanelPreview;
};

}  // namespace quoralt
