#include "controls/fontpicker/FontPicker.h"

#include <algorithm>

#include "base/Prompts.h"
#include "controls/fontpicker/FontEnumeration.h"
#include "controls/fontpicker/FontKindGlyphs.h"
#include "controls/fontpicker/FontListPopup.h"
#include "controls/fontpicker/FontMatch.h"
#include "controls/fontpicker/FontPreviewPopup.h"

namespace quoralt {
namespace {

constexpr const char* DefaultSampleText = "AaBbYyZz";
constexpr int PickerPoints = 10;
constexpr int PickerWidth = 200;

// True for an empty text as well. Only spaces count as blank, so a lone tab is kept as sample
// text.
bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

FontPicker::FontPicker()
    : box_(Gtk::ORIENTATION_HORIZONTAL, 2),
      popup_(std::make_unique<FontListPopup>(*this)),
      preview_(std::make_unique<FontPreviewPopup>()) {
    colorUsed_.set_rgba(0, 0, 128.0 / 255.0);
    pickerFont_ = get_style_context()->get_font();
    // Pango takes sizes in units of 1/1024 point, so 10 points become 10240.
    pickerFont_.set_size(PickerPoints * PANGO_SCALE);

    get_style_context()->add_class("combo");
    set_focus_on_click(true);
    // A button does not ask for scroll events by itself; without the mask on_scroll_event would
    // not be reached.
    add_events(Gdk::SCROLL_MASK | Gdk::KEY_PRESS_MASK);
    set_size_request(PickerWidth, -1);

    itemArea_.set_size_request(-1, itemHeight_);
    itemArea_.set_hexpand(true);
    itemArea_.signal_draw().connect(sigc::mem_fun(*this, &FontPicker::DrawClosedItem));
    arrow_.set_from_icon_name("pan-down-symbolic", Gtk::ICON_SIZE_BUTTON);
    box_.pack_start(itemArea_, Gtk::PACK_EXPAND_WIDGET);
    box_.pack_end(arrow_, Gtk::PACK_SHRINK);
    add(box_);
    box_.show_all();

    preview_->SetPreviewSize(previewWidth_, previewHeight_);
    preview_->SetSampleText(DefaultSampleText);
}

FontPicker::~FontPicker() {
    // Both windows leave the screen while the picker's members still exist, since the popup draws
    // its rows through the picker.
    popup_->Close();
    preview_->hide();
}

void FontPicker::Loaded() {
    if (loaded_) return;
    // RestoreFontName reads this flag too: only after loading does a name without an item count as
    // not installed.
    loaded_ = true;
    FillFontList();
}

void FontPicker::FillFontList() {
    list_.Fill(EnumerateInstalledFonts(), fontTypes_);
    itemArea_.queue_draw();
    popup_->RedrawRows();
}

const std::string& FontPicker::FontName() const {
    // The reference points into the picker or its list, so a caller that needs the old name after
    // another choice must copy it.
    return missingName_.empty() ? list_.FontName() : missingName_;
}

void FontPicker::SetFontName(const std::string& text) {
    if (list_.SetFontName(text)) EndStandIn();
}

void FontPicker::RestoreFontName(const std::string& stored) {
    if (list_.RestoreStoredFontName(stored)) {
        EndStandIn();
    } else if (!ItemFaceName(stored).empty() && loaded_) {
        StandInFor(ItemFaceName(stored));
    }
    itemArea_.queue_draw();
}

std::string FontPicker::ShownFontName() const {
    const int index = ShownIndex();
    return index < 0 ? std::string() : ItemFaceName(list_.Items()[static_cast<std::size_t>(index)]);
}

void FontPicker::StandInFor(const std::string& missingName) {
    missingName_ = missingName;
    standInIndex_ = -1;
    const std::string match = MatchedFontFamily(missingName);
    const auto& items = list_.Items();
    // The search starts below the used section, whose entries repeat items further down: with 3
    // used entries it begins at index 3. The names must be equal to the letter. If none is, the
    // index stays -1 and the box is blank, while FontName still returns the missing name.
    for (std::size_t i = static_cast<std::size_t>(list_.UsedCount()); i < items.size(); ++i) {
        if (!match.empty() && ItemFaceName(items[i]) == match) {
            standInIndex_ = static_cast<int>(i);
            break;
        }
    }
    // The list's own choice would otherwise be committed by the next close-up.
    list_.SetItemIndex(-1);
    itemArea_.queue_draw();
}

void FontPicker::EndStandIn() {
    // Both fields are reset together: the empty name hands FontName and ShownIndex back to the
    // list's own choice.
    missingName_.clear();
    standInIndex_ = -1;
    itemArea_.queue_draw();
}

bool FontPicker::MoveUsedToTop() const { return list_.MoveUsedToTop(); }
void FontPicker::SetMoveUsedToTop(bool move) { list_.SetMoveUsedToTop(move); }
int FontPicker::MaxUsed() const { return list_.MaxUsed(); }
void FontPicker::SetMaxUsed(int maxUsed) { list_.SetMaxUsed(maxUsed); }

void FontPicker::SetColorUsed(const Gdk::RGBA& color) {
    colorUsed_ = color;
    queue_draw();
    popup_->RedrawRows();
}

void FontPicker::SetPreviewText(const std::string& text) {
    previewText_ = text;
    // The default goes to the window only; PreviewText keeps returning exactly what was set.
    preview_->SetSampleText(IsBlank(text) ? DefaultSampleText : text);
}

void FontPicker::SetPreviewWidth(int width) {
    previewWidth_ = width;
    preview_->SetPreviewSize(previewWidth_, previewHeight_);
}

void FontPicker::SetPreviewHeight(int height) {
    previewHeight_ = height;
    preview_->SetPreviewSize(previewWidth_, previewHeight_);
}

void FontPicker::SetShowPreviewFontName(bool show) {
    showPreviewFontName_ = show;
    preview_->SetNameStripVisible(show);
}

void FontPicker::SetShowPreviewInList(bool show) {
    showPreviewInList_ = show;
    popup_->RedrawRows();
}

void FontPicker::SetShowPreviewInEdit(bool show) {
    showPreviewInEdit_ = show;
    itemArea_.queue_draw();
}

void FontPicker::SetShowImagesFontType(bool show) {
    showImagesFontType_ = show;
    itemArea_.queue_draw();
    popup_->RedrawRows();
}

void FontPicker::SetItemHeight(int height) {
    itemHeight_ = std::max(height, 1);
    itemArea_.set_size_request(-1, itemHeight_);
}

void FontPicker::SetPickerFont(const Pango::FontDescription& font) {
    pickerFont_ = font;
    itemArea_.queue_draw();
    popup_->RedrawRows();
}

const std::vector<std::string>& FontPicker::Items() const { return list_.Items(); }
int FontPicker::ItemIndex() const { return list_.ItemIndex(); }
int FontPicker::UsedCount() const { return list_.UsedCount(); }
bool FontPicker::ListDropped() const { return list_.ListDropped(); }

void FontPicker::ChooseItem(int index) {
    // Choosing the current item again ends here, so neither signal fires without a real change.
    if (index < 0 || index >= list_.Count() || index == list_.ItemIndex()) return;
    list_.SetItemIndex(index);
    itemArea_.queue_draw();
    if (open_) {
        popup_->ScrollToRow(index);
        popup_->RedrawRows();
        UpdatePreviewFor(index);
    }
    signalChange_.emit();
    // EndStandIn has to come before the click signal, so that a handler asking for FontName gets
    // the new choice and not the missing name.
    if (list_.ChosenChangedWhileClosed()) {
        EndStandIn();
        signalClick_.emit();
    }
}

void FontPicker::MoveChoice(int delta) {
    // An empty list would give the clamp below an upper bound of -1, under its lower bound of 0,
    // which std::clamp does not allow.
    if (list_.Count() == 0) return;
    // With nothing chosen the move starts just outside the list: one step down goes from -1 to
    // item 0, one step up from Count to the last item. Moves past an end stop there, so in a list
    // of 40 a step of 11 from item 35 lands on 39.
    const int from = list_.ItemIndex() < 0 ? (delta > 0 ? -1 : list_.Count()) : list_.ItemIndex();
    ChooseItem(std::clamp(from + delta, 0, list_.Count() - 1));
}

void FontPicker::UpdatePreviewFor(int index) {
    if (!showPreview_ || index < 0 || index >= list_.Count()) return;
    const std::string name = ItemFaceName(list_.Items()[static_cast<std::size_t>(index)]);
    preview_->SetSampleFace(name);  // symbol fonts too: the preview shows what they look like
    if (IsBlank(previewText_)) preview_->SetSampleText(DefaultSampleText);
    preview_->SetNameCaption(name);
}

// The button draws in its parent's window, so its allocation is relative to that window and the
// window's origin must be added. An origin of (100, 200) and an allocation at (30, 40) give (130,
// 240). Before the widget is realized there is no window, and the position stays relative.
ScreenRect FontPicker::PickerScreenRect() const {
    const Gtk::Allocation allocation = get_allocation();
    ScreenRect rect{allocation.get_x(), allocation.get_y(), allocation.get_width(), allocation.get_height()};
    if (auto window = get_window()) {
        int originX = 0, originY = 0;
        window->get_origin(originX, originY);
        rect.Left += originX;
        rect.Top += originY;
    }
    return rect;
}

Gdk::Rectangle FontPicker::ScreenGeometry() const {
    Gdk::Rectangle geometry(0, 0, 0, 0);
    auto display = get_display();
    Glib::RefPtr<const Gdk::Monitor> monitor = display->get_primary_monitor();
    // A display may name no primary monitor; the first one is used then. With no monitor at all
    // the rectangle stays empty.
    if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
    if (monitor) monitor->get_geometry(geometry);
    return geometry;
}

void FontPicker::SetToggle(bool active) {
    // set_active runs on_toggled before it returns. The flag tells that handler that the picker
    // made the change itself; otherwise it would call DropDown or CloseUp again.
    syncingToggle_ = true;
    set_active(active);
    syncingToggle_ = false;
}

void FontPicker::DropDown() {
    if (open_) return;
    open_ = true;
    list_.SetListDropped(true);
    SetToggle(true);
    // Handlers run before anything is measured, so a changed row count or item list still takes
    // effect for this opening.
    signalDropDown_.emit();

    const ScreenRect picker = PickerScreenRect();
    const Gdk::Rectangle screen = ScreenGeometry();
    // Right and bottom edges in screen coordinates, not sizes: a monitor at x 1920 that is 1280
    // wide ends at 3200.
    const int screenWidth = screen.get_x() + screen.get_width();
    const int screenHeight = screen.get_y() + screen.get_height();
    // At the default limit of 12, a list of 3 fonts opens with 3 rows and one of 200 with 12. An
    // empty list still gets one row, and a limit of 0 or less counts as 1.
    const int rows = std::clamp(list_.Count(), 1, std::max(dropDownCount_, 1));
    // Prepare must come before the placement, which needs the finished height including the frame.
    const int listHeight = popup_->Prepare(picker.Width, rows);
    const ScreenPoint listAt = PlaceListWindow(picker, listHeight, screenHeight);
    popup_->Open(listAt.X, listAt.Y);
    itemArea_.queue_draw();

    if (!showPreview_) return;
    // The contents are set before the window is shown, so it does not appear with the font of the
    // previous opening. With nothing chosen the call changes nothing.
    UpdatePreviewFor(list_.ItemIndex());
    const ScreenPoint previewAt =
        PlacePreviewWindow(picker, previewWidth_, previewHeight_, screenWidth, screenHeight);
    preview_->ShowWithoutActivating(previewAt.X, previewAt.Y);
}

void FontPicker::CloseUp() {
    if (!open_) return;
    // Cleared first, so that a nested call made while the windows close returns at once.
    open_ = false;
    popup_->Close();
    SetToggle(false);
    grab_focus();
    preview_->hide();
    list_.CommitChoice();
    // With nothing chosen the commit leaves the list marked open; it is closed,
    // and a later choice made with the keys must reach FontName.
    list_.SetListDropped(false);
    // StandInFor left the list without a choice, so opening and closing it without picking
    // anything keeps the missing name.
    if (list_.ItemIndex() >= 0) EndStandIn();  // the user picked a font
    itemArea_.queue_draw();
    signalClick_.emit();
}

void FontPicker::on_toggled() {
    Gtk::ToggleButton::on_toggled();
    if (syncingToggle_) return;
    SilentCall(
        [&] {
            if (get_active()) {
                DropDown();
            } else {
                CloseUp();
            }
        },
        "a font picker event must not leave its GTK callback");
}

bool FontPicker::on_key_press_event(GdkEventKey* event) {
    bool handled = true;
    SilentCall(
        [&] {
            const bool alt = (event->state & GDK_MOD1_MASK) != 0;
            // A page is one row less than the visible rows, so that one row stays in view: 12 rows
            // give steps of 11. It is at least 1, or the page keys would not move.
            const int page = std::max(dropDownCount_ - 1, 1);
            switch (event->keyval) {
                case GDK_KEY_Up:
                case GDK_KEY_KP_Up:
                case GDK_KEY_Down:
                case GDK_KEY_KP_Down:
                    if (alt) {
                        // While the list is open this does nothing, as DropDown returns early.
                        DropDown();
                    } else {
                        MoveChoice(event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_KP_Up ? -1 : 1);
                    }
                    break;
                case GDK_KEY_Left:
                case GDK_KEY_KP_Left:
                    MoveChoice(-1);
                    break;
                case GDK_KEY_Right:
                case GDK_KEY_KP_Right:
                    MoveChoice(1);
                    break;
                case GDK_KEY_Page_Up:
                case GDK_KEY_KP_Page_Up:
                    MoveChoice(-page);
                    break;
                case GDK_KEY_Page_Down:
                case GDK_KEY_KP_Page_Down:
                    MoveChoice(page);
                    break;
                case GDK_KEY_Home:
                case GDK_KEY_KP_Home:
                    ChooseItem(0);
                    break;
                case GDK_KEY_End:
                case GDK_KEY_KP_End:
                    // For an empty list this is -1, which ChooseItem turns away.
                    ChooseItem(list_.Count() - 1);
                    break;
                case GDK_KEY_F4:
                    DropDown();
                    break;
                default:
                    handled = false;
            }
        },
        "a font picker event must not leave its GTK callback");
    // Other keys go on to the toggle button. Space, for one, toggles it and so reaches DropDown or
    // CloseUp through on_toggled.
    return handled || Gtk::ToggleButton::on_key_press_event(event);
}

bool FontPicker::on_scroll_event(GdkEventScroll* event) {
    SilentCall(
        [&] {
            // Events of other directions, such as sideways or smooth scrolling, choose nothing.
            if (event->direction == GDK_SCROLL_UP) MoveChoice(-1);
            if (event->direction == GDK_SCROLL_DOWN) MoveChoice(1);
        },
        "a font picker event must not leave its GTK callback");
    // Reported as handled in every case, so that the wheel does not also scroll a container around
    // the picker.
    return true;
}

bool FontPicker::DrawClosedItem(const Cairo::RefPtr<Cairo::Context>& cr) {
    SilentCall(
        [&] {
            const int index = ShownIndex();
            if (index < 0) return;
            auto style = itemArea_.get_style_context();
            // Centres the row in an area taller than it: 26 pixels for an 18 pixel row give a top
            // of 4. A shorter area starts at 0.
            const int top = std::max((itemArea_.get_allocated_height() - itemHeight_) / 2, 0);
            DrawItem(cr, index, top, false, style->get_color(style->get_state()));
        },
        "a font picker event must not leave its GTK callback");
    return false;
}

void FontPicker::DrawItem(const Cairo::RefPtr<Cairo::Context>& cr, int index, int top, bool inList,
                          const Gdk::RGBA& fontColor) {
    if (index < 0 || index >= list_.Count()) return;
    const std::string name = ItemFaceName(list_.Items()[static_cast<std::size_t>(index)]);
    const std::string code = list_.CodeForDrawing(index);

    if (showImagesFontType_) DrawFontKindGlyph(cr, code, 2, top + 1);

    const bool used = list_.ListDropped() && index < list_.UsedCount();
    Gdk::Cairo::set_source_rgba(cr, used ? colorUsed_ : fontColor);
    // Works on a copy, because the family may be replaced for this one item.
    Pango::FontDescription font = pickerFont_;
    // Symbol fonts keep the picker's face so that their names stay readable.
    if ((inList ? showPreviewInList_ : showPreviewInEdit_) && code != "TS") font.set_family(name);
    auto layout = itemArea_.create_pango_layout(name);
    layout->set_font_description(font);
    int textWidth = 0;
    int textHeight = 0;
    layout->get_pixel_size(textWidth, textHeight);
    // Text that fits starts one pixel below the row's top. Taller text is centred and spills over
    // evenly: in an 18 pixel row, 16 pixels start at top + 1, 20 pixels at top - 1.
    const int textTop = textHeight + 2 <= itemHeight_ ? top + 1 : top + (itemHeight_ - textHeight) / 2;
    cr->move_to(showImagesFontType_ ? 20 : 4, textTop);
    layout->show_in_cairo_context(cr);

    // Without used entries the index compared with is -1, which the check at the start has ruled
    // out, so no line appears.
    if (list_.ListDropped() && list_.MoveUsedToTop() && index == list_.UsedCount() - 1) {
        cr->set_source_rgb(0, 0, 0);
        cr->set_line_width(1);
        // The half pixel puts the one pixel line exactly on the row's last pixel line: for top 0
        // and height 18, y 17.5 covers pixel 17.
        cr->move_to(0, top + itemHeight_ - 0.5);
        cr->line_to(get_allocated_width(), top + itemHeight_ - 0.5);
        cr->stroke();
    }
}

}  // namespace quoralt
