#include "controls/colorbox/ColorBox.h"

namespace quoralt {
namespace {

constexpr int kSwatchWidth = 24;
constexpr int kSwatchHeight = 14;

Glib::RefPtr<Gdk::Pixbuf> Swatch(Colour colour) {
    const Colour rgb = ColourToRgb(colour);
    auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, kSwatchWidth, kSwatchHeight);
    pixbuf->fill(0x000000FFu);  // black frame
    auto inner = Gdk::Pixbuf::create_subpixbuf(pixbuf, 1, 1, kSwatchWidth - 2, kSwatchHeight - 2);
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
    Store_ = Gtk::ListStore::create(Columns_);
    auto custom = *Store_->append();
    custom[Columns_.Name] = kCustomCaption;
    custom[Columns_.Value] = clBlack;
    custom[Columns_.Custom] = true;
    for (const NamedColour& entry : PlainColours()) {
        auto row = *Store_->append();
        row[Columns_.Name] = entry.DisplayName;
        row[Columns_.Value] = entry.Value;
        row[Columns_.Custom] = false;
    }
    set_model(Store_);
    pack_start(SwatchCell_, false);
    pack_start(NameCell_, true);
    set_cell_data_func(SwatchCell_, sigc::mem_fun(*this, &ColorBox::RenderSwatch));
    add_attribute(NameCell_, "text", Columns_.Name);
    SetSelected(clBlack);
    // Closing the list on the custom entry asks again, so that a second
    // custom colour can be chosen after a first.
    property_popup_shown().signal_changed().connect([this] {
        if (!property_popup_shown().get_value() && IsCustomActive()) ScheduleChooser();
    });
}

ColorBox::~ColorBox() { PendingChooser_.disconnect(); }

void ColorBox::RenderSwatch(const Gtk::TreeModel::const_iterator& row) {
    SwatchCell_.property_pixbuf() = Swatch((*row)[Columns_.Value]);
}

Gtk::TreeModel::iterator ColorBox::CustomRow() const { return Store_->children().begin(); }

void ColorBox::SetActiveQuietly(const Gtk::TreeModel::iterator& row) {
    Quiet_ = true;
    set_active(row);
    Quiet_ = false;
}

Colour ColorBox::Selected() const { return Chosen_; }

void ColorBox::SetSelected(Colour colour) {
    Chosen_ = colour;
    for (auto row : Store_->children()) {
        if (!row[Columns_.Custom] && static_cast<Colour>(row[Columns_.Value]) == colour) {
            SetActiveQuietly(row);
            return;
        }
    }
    auto custom = CustomRow();
    (*custom)[Columns_.Value] = colour;
    SetActiveQuietly(custom);
}

void ColorBox::on_changed() {
    Gtk::ComboBox::on_changed();
    if (Quiet_) return;
    auto row = get_active();
    if (!row) return;
    if (!(*row)[Columns_.Custom]) {
        Chosen_ = (*row)[Columns_.Value];
        return;
    }
    ScheduleChooser();
}

bool ColorBox::IsCustomActive() const {
    auto row = get_active();
    return row && (*row)[Columns_.Custom];
}

void ColorBox::ScheduleChooser() {
    // Open the chooser once the list has closed, not from inside its signal.
    PendingChooser_.disconnect();
    PendingChooser_ = Glib::signal_idle().connect([this] {
        ChooseCustomColour();
        return false;
    });
}

void ColorBox::ChooseCustomColour() {
    std::optional<Colour> chosen;
    try {
        auto* parent = dynamic_cast<Gtk::Window*>(get_toplevel());
        chosen = AskColour ? AskColour(parent, Chosen_) : std::nullopt;
    } catch (...) {
        chosen.reset();  // nothing may leave a GTK callback
    }
    // A cancelled choice keeps the colour that was chosen before.
    SetSelected(chosen ? *chosen : Chosen_);
}

}  // namespace quoralt
