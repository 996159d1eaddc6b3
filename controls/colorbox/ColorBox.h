#pragma once

#include <gtkmm.h>

#include "controls/colorbox/Colours.h"

namespace quoralt {

// A drop-down list of colours: the twenty named plain colours, each with a
// swatch and its name, and a custom entry that opens the colour chooser. A
// colour that is not in the list (a chosen custom colour, or a system or
// special colour from the store) is kept by the custom entry.
class ColorBox : public Gtk::ComboBox {
public:
    ColorBox();

    // The chosen colour.
    Colour Selected() const;
    // Chooses a colour: its named entry when it has one, otherwise the custom entry.
    void SetSelected(Colour colour);

    // Asks the user for a colour; nullopt when cancelled. Tests replace it.
    std::function<std::optional<Colour>(Gtk::Window* parent, Colour start)> AskColour;

private:
    class Columns : public Gtk::TreeModelColumnRecord {
    public:
        Columns();
        Gtk::TreeModelColumn<Glib::ustring> Name;
        Gtk::TreeModelColumn<guint> Value;
        Gtk::TreeModelColumn<bool> Custom;
    };

    void on_changed() override;
    void RenderSwatch(const Gtk::TreeModel::const_iterator& row);
    Gtk::TreeModel::iterator CustomRow();
    void ChooseRow(const Gtk::TreeModel::iterator& row);

    Columns Columns_;
    Glib::RefPtr<Gtk::ListStore> Store_;
    Gtk::CellRendererPixbuf SwatchCell_;
    Gtk::CellRendererText NameCell_;
    Gtk::TreeModel::iterator Previous_;
    bool Choosing_ = false;
};

}  // namespace quoralt
