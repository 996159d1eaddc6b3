#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>

#include "controls/colorbox/Colours.h"

namespace quoralt {

// A drop-down list of colours: a custom entry first, which opens the colour
// chooser, then the twenty named plain colours, each with a swatch and its
// name. A colour that has no named entry (a chosen custom colour, or a system
// or special colour from the store) is kept by the custom entry.
class ColorBox : public Gtk::ComboBox {
public:
    ColorBox();
    ~ColorBox() override;

    // The chosen colour.
    Colour Selected() const;
    // Chooses a colour: its named entry when it has one, otherwise the custom entry.
    void SetSelected(Colour colour);

    // Asks the user for a colour, starting at `start`; nullopt when cancelled.
    // The colour chooser by default; tests put an answer here.
    std::function<std::optional<Colour>(Gtk::Window* parent, Colour start)> AskColour;

    static constexpr const char* kCustomCaption = "Custom...";

private:
    class Columns : public Gtk::TreeModelColumnRecord {
    public:
        Columns() {
            add(Name);
            add(Value);
            add(Custom);
        }
        Gtk::TreeModelColumn<Glib::ustring> Name;
        Gtk::TreeModelColumn<guint> Value;
        Gtk::TreeModelColumn<bool> Custom;
    };

    void on_changed() override;
    void ChooseCustomColour();
    void ScheduleChooser();
    bool IsCustomActive() const;
    void RenderSwatch(const Gtk::TreeModel::const_iterator& row);
    Gtk::TreeModel::iterator CustomRow() const;
    void SetActiveQuietly(const Gtk::TreeModel::iterator& row);

    Columns columns_;
    Glib::RefPtr<Gtk::ListStore> store_;
    Gtk::CellRendererPixbuf swatchCell_;
    Gtk::CellRendererText nameCell_;
    Colour chosen_ = clBlack;  // what Selected() gives; changes only on a confirmed choice
    bool quiet_ = false;
    sigc::connection pendingChooser_;
};

// The colour chooser dialog, modal over `parent`.
std::optional<Colour> AskColourWithChooser(Gtk::Window* parent, Colour start);

}  // namespace quoralt
