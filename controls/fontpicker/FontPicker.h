#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/fontpicker/FontList.h"
#include "controls/fontpicker/PopupPlacement.h"

namespace quoralt {

class FontListPopup;
class FontPreviewPopup;

// A drop-down list of the installed fonts. Each entry shows a glyph for the
// kind of font and the name drawn in that font; while the list is open a
// small window beside it shows a sample text in the font under the cursor.
// Committed choices are copied to a "used" section at the top, newest first.
//
// Items are "Name=CODE" texts, CODE being "TA" (scalable Latin), "TS"
// (scalable symbol) or "R" (bitmap). The closed picker looks like a combo box
// button; its toggle state follows the open list.
//
// Usage: construct, set the properties (FontTypes above all), then call
// Loaded() once, which fills the list. Nothing is listed before Loaded().
class FontPicker : public Gtk::ToggleButton {
public:
    FontPicker();
    ~FontPicker() override;

    FontPicker(const FontPicker&) = delete;
    FontPicker& operator=(const FontPicker&) = delete;

    // Fills the list from the installed fonts; runs once (later calls do
    // nothing). Changing FontTypes afterwards does not refill the list.
    void Loaded();
    // Empties the list and the used section and lists the installed fonts
    // that FontTypes admits.
    void FillFontList();

    // Face name of the last committed choice ("" until one is made), or the
    // restored name that no installed font has (see RestoreFontName).
    const std::string& FontName() const;
    // Chooses the first item whose whole text contains `text` (letter case
    // counts, the code included: "=TS" takes the first symbol font) and
    // commits it. Nothing changes when `text` is empty or no item contains it.
    void SetFontName(const std::string& text);
    // The face the closed box shows: the chosen item's, or the match drawn in
    // place of a missing font; "" when it shows nothing.
    std::string ShownFontName() const;

    // What the settings store keeps is FontName(). RestoreFontName takes a
    // stored text ("Arial" or "Arial=TA"): the part from "=" on is dropped,
    // an item with exactly that name (letter case ignored) is chosen and
    // committed, otherwise the name is written as SetFontName does. When the
    // list is filled and neither finds an item, the font is not installed:
    // FontName keeps the name all the same, and the box shows the font that
    // draws it in its place (fontconfig's match) until the user picks one.
    std::string StoredFontName() const { return FontName(); }
    void RestoreFontName(const std::string& stored);

    FontKinds FontTypes() const { return fontTypes_; }
    void SetFontTypes(const FontKinds& types) { fontTypes_ = types; }

    bool MoveUsedToTop() const;
    void SetMoveUsedToTop(bool move);
    // Largest number of used entries; 0 means no limit. Initially 5.
    int MaxUsed() const;
    void SetMaxUsed(int maxUsed);
    // Text colour of the used entries while the list is open. Initially navy.
    const Gdk::RGBA& ColorUsed() const { return colorUsed_; }
    void SetColorUsed(const Gdk::RGBA& color);

    // Sample text of the preview window; blank means "AaBbYyZz".
    const std::string& PreviewText() const { return previewText_; }
    void SetPreviewText(const std::string& text);
    int PreviewWidth() const { return previewWidth_; }
    void SetPreviewWidth(int width);
    int PreviewHeight() const { return previewHeight_; }
    void SetPreviewHeight(int height);

    bool ShowPreview() const { return showPreview_; }
    void SetShowPreview(bool show) { showPreview_ = show; }
    bool ShowPreviewFontName() const { return showPreviewFontName_; }
    void SetShowPreviewFontName(bool show);
    bool ShowPreviewInList() const { return showPreviewInList_; }
    void SetShowPreviewInList(bool show);
    bool ShowPreviewInEdit() const { return showPreviewInEdit_; }
    void SetShowPreviewInEdit(bool show);
    bool ShowImagesFontType() const { return showImagesFontType_; }
    void SetShowImagesFontType(bool show);

    // Row height of the list in pixels (18) and rows shown at once (12).
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int rows) { dropDownCount_ = rows; }
    // The picker's own font (face and size of the names). Initially the
    // widget's font at 10 points.
    const Pango::FontDescription& PickerFont() const { return pickerFont_; }
    void SetPickerFont(const Pango::FontDescription& font);

    // The list's items, the chosen index (-1 for none) and the used section.
    const std::vector<std::string>& Items() const;
    int ItemIndex() const;
    int UsedCount() const;
    bool ListDropped() const;

    // Chooses an item as the keyboard does: while the list is closed
    // FontName follows and the click event fires; while it is open only the
    // highlight (and the preview) move.
    void ChooseItem(int index);

    // Draws item `index` in a row starting at `top`, the background already
    // filled: the kind glyph, the name in its own face (symbol fonts keep the
    // picker's) or the picker's, and the line under the used section.
    // `inList` tells a row of the open list from the closed picker's text;
    // `fontColor` is the text colour unless the item is a used entry.
    void DrawItem(const Cairo::RefPtr<Cairo::Context>& cr, int index, int top, bool inList,
                  const Gdk::RGBA& fontColor);

    // Opens and closes the list as the user does; CloseUp commits the chosen
    // item whichever way the list was closed (click, Enter, Escape, elsewhere).
    void DropDown();
    void CloseUp();

    // The preview window and the open list's window.
    FontPreviewPopup& PreviewWindow() { return *preview_; }
    FontListPopup& ListWindow() { return *popup_; }

    // OnClick: after a committed choice (close-up, or a change while closed).
    sigc::signal<void()>& signal_click() { return signalClick_; }
    // OnDropDown: when the list opens.
    sigc::signal<void()>& signal_drop_down() { return signalDropDown_; }
    // OnChange: whenever the chosen item changes.
    sigc::signal<void()>& signal_change() { return signalChange_; }

private:
    friend class FontListPopup;

    void on_toggled() override;
    bool on_key_press_event(GdkEventKey* event) override;
    bool on_scroll_event(GdkEventScroll* event) override;

    bool DrawClosedItem(const Cairo::RefPtr<Cairo::Context>& cr);
    void MoveChoice(int delta);
    void UpdatePreviewFor(int index);
    ScreenRect PickerScreenRect() const;
    Gdk::Rectangle ScreenGeometry() const;
    void SetToggle(bool active);
    // A name no item has: kept as FontName, its fontconfig match shown.
    void StandInFor(const std::string& missingName);
    void EndStandIn();
    int ShownIndex() const { return missingName_.empty() ? list_.ItemIndex() : standInIndex_; }

    FontList list_;
    FontKinds fontTypes_{FontKind::TrueTypeAnsi, FontKind::TrueTypeSymbol};
    bool loaded_ = false;
    Gdk::RGBA colorUsed_;
    std::string previewText_;
    int previewWidth_ = 240;
    int previewHeight_ = 60;
    bool showPreview_ = true;
    bool showPreviewFontName_ = true;
    bool showPreviewInList_ = true;
    bool showPreviewInEdit_ = false;
    bool showImagesFontType_ = true;
    int itemHeight_ = 18;
    int dropDownCount_ = 12;
    Pango::FontDescription pickerFont_;
    bool syncingToggle_ = false;
    bool open_ = false;
    std::string missingName_;  // asked for, not installed; empty when an item is chosen
    int standInIndex_ = -1;    // the item drawn in its place

    Gtk::Box box_;
    Gtk::DrawingArea itemArea_;
    Gtk::Image arrow_;
    std::unique_ptr<FontListPopup> popup_;
    std::unique_ptr<FontPreviewPopup> preview_;

    sigc::signal<void()> signalClick_;
    sigc::signal<void()> signalDropDown_;
    sigc::signal<void()> signalChange_;
};

}  // namespace quoralt
