/*
 * A drop-down of named colours whose first row stands for a colour of the user's own. chosen_
 * holds the current colour, and the active row is made to follow it. Picking a plain row updates
 * chosen_ at once, while picking the custom row only schedules a dialog, whose outcome goes
 * through SetSelected. Changes made by the code itself are marked with quiet_, so they do not open
 * the dialog.
 */
#include "controls/colorbox/ColorBox.h"

#include "base/IgnoredFailure.h"

namespace quoralt {
namespace {

constexpr int kSwatchWidth = 24;
constexpr int kSwatchHeight = 14;

Glib::RefPtr<Gdk::Pixbuf> Swatch(Colour colour) {
    const Colour rgb = ColourToRgb(colour);
    auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, kSwatchWidth, kSwatchHeight);
    pixbuf->fill(0x000000FFu);  // black frame
    // The sub-pixbuf shares its parent's pixels, so filling it paints the middle and leaves a
    // frame one pixel wide.
    auto inner = Gdk::Pixbuf::create_subpixbuf(pixbuf, 1, 1, kSwatchWidth - 2, kSwatchHeight - 2);
    // fill takes the bytes as red, green, blue, alpha: pure red is 0xFF0000FF.
    inner->fill((static_cast<guint32>(RedOf(rgb)) << 24) | (static_cast<guint32>(GreenOf(rgb)) << 16) |
                (static_cast<guint32>(BlueOf(rgb)) << 8) | 0xFFu);
    return pixbuf;
}

}  // namespace

std::optional<Colour> AskColourWithChooser(Gtk::Window* parent, Colour start) {
    Gtk::ColorChooserDialog dialog("Color");
    if (parent != nullptr) dialog.set_transient_for(*parent);
    dialog.set_modal(true);
    const Colour rgb = ColourToRgb(start);
    Gdk::RGBA initial;
    // 257 stretches 8 bits exactly over 16: 255 * 257 = 65535. Dividing by 257 afterwards gives
    // back the same byte, so accepting the dialog unchanged does not shift the colour.
    initial.set_rgba_u(static_cast<gushort>(RedOf(rgb) * 257), static_cast<gushort>(GreenOf(rgb) * 257),
                       static_cast<gushort>(BlueOf(rgb) * 257));
    dialog.set_rgba(initial);
    if (dialog.run() != Gtk::RESPONSE_OK) return std::nullopt;
    const Gdk::RGBA chosen = dialog.get_rgba();
    return RgbColour(static_cast<uint8_t>(chosen.get_red_u() / 257),
                     static_cast<uint8_t>(chosen.get_green_u() / 257),
                     static_cast<uint8_t>(chosen.get_blue_u() / 257));
}

ColorBox::ColorBox() : AskColour(AskColourWithChooser) {
    store_ = Gtk::ListStore::create(columns_);
    // The custom row has to be added first, since CustomRow takes the first row of the store.
    auto custom = *store_->append();
    custom[columns_.Name] = kCustomCaption;
    custom[columns_.Value] = clBlack;
    custom[columns_.Custom] = true;
    for (const NamedColour& entry : PlainColours()) {
        auto row = *store_->append();
        row[columns_.Name] = entry.DisplayName;
        row[columns_.Value] = entry.Value;
        row[columns_.Custom] = false;
    }
    set_model(store_);
    pack_start(swatchCell_, false);
    pack_start(nameCell_, true);
    set_cell_data_func(swatchCell_, sigc::mem_fun(*this, &ColorBox::RenderSwatch));
    add_attribute(nameCell_, "text", columns_.Name);
    SetSelected(clBlack);
    // Closing the list on the custom entry asks again, so that a second
    // custom colour can be chosen after a first.
    property_popup_shown().signal_changed().connect([this] {
        if (!property_popup_shown().get_value() && IsCustomActive()) ScheduleChooser();
    });
}

// An idle call still waiting would otherwise run on a destroyed object.
ColorBox::~ColorBox() { pendingChooser_.disconnect(); }

void ColorBox::RenderSwatch(const Gtk::TreeModel::const_iterator& row) {
    swatchCell_.property_pixbuf() = Swatch((*row)[columns_.Value]);
}

Gtk::TreeModel::iterator ColorBox::CustomRow() const { return store_->children().begin(); }

// set_active emits the change signal before it returns, so the flag needs to be up only around
// this call.
void ColorBox::SetActiveQuietly(const Gtk::TreeModel::iterator& row) {
    quiet_ = true;
    set_active(row);
    quiet_ = false;
}

Colour ColorBox::Selected() const { return chosen_; }

// A colour equal to a plain row selects that row; any other is written into the custom row, so its
// swatch shows it.
void ColorBox::SetSelected(Colour colour) {
    chosen_ = colour;
    for (auto row : store_->children()) {
        if (!row[columns_.Custom] && static_cast<Colour>(row[columns_.Value]) == colour) {
            SetActiveQuietly(row);
            return;
        }
    }
    auto custom = CustomRow();
    (*custom)[columns_.Value] = colour;
    SetActiveQuietly(custom);
}

void ColorBox::on_changed() {
    Gtk::ComboBox::on_changed();
    if (quiet_) return;
    auto row = get_active();
    if (!row) return;
    // For the custom row chosen_ is left alone, so the dialog can start from the previous colour
    // and a cancel can return to it.
    if (!(*row)[columns_.Custom]) {
        chosen_ = (*row)[columns_.Value];
        return;
    }
    ScheduleChooser();
}

bool ColorBox::IsCustomActive() const {
    auto row = get_active();
    return row && (*row)[columns_.Custom];
}

// Choosing the custom row can lead here twice, from the change and from the list closing. Dropping
// the earlier request leaves one dialog.
void ColorBox::ScheduleChooser() {
    // Open the chooser once the list has closed, not from inside its signal.
    pendingChooser_.disconnect();
    pendingChooser_ = Glib::signal_idle().connect([this] {
        ChooseCustomColour();
        // False removes the idle handler after a single run.
        return false;
    });
}

void ColorBox::ChooseCustomColour() {
    std::optional<Colour> chosen;
    try {
        // Null when the box is not inside a window; the default chooser then opens without a
        // parent.
        auto* parent = dynamic_cast<Gtk::Window*>(get_toplevel());
        // AskColour can be replaced from outside; an empty one counts as a cancelled dialog.
        chosen = AskColour ? AskColour(parent, chosen_) : std::nullopt;
    } catch (...) {
        LogIgnoredFailure("a colour dialog that fails keeps the colour chosen before");
        chosen.reset();  // nothing may leave a GTK callback
    }
    // A cancelled choice keeps the colour that was chosen before.
    SetSelected(chosen ? *chosen : chosen_);
}

}  // namespace quoralt
