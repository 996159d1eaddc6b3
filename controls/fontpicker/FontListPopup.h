#pragma once

#include <gtkmm.h>

namespace quoralt {

class FontPicker;

// The open list of the font picker: a popup below the picker with a fixed
// number of rows visible, each drawn by the picker. It holds the pointer and
// keyboard while open, so a click elsewhere closes it.
class FontListPopup : public Gtk::Window {
public:
    explicit FontListPopup(FontPicker& picker);

    // Sizes the list `width` wide with `visibleRows` rows; returns the
    // window's height, frame included.
    int Prepare(int width, int visibleRows);
    // Shows the prepared list at (x, y) and scrolls the chosen item into view.
    void Open(int x, int y);
    void Close();

    void ScrollToRow(int row);
    void RedrawRows() { rows_.queue_draw(); }
    // The row under a y position of the rows area; -1 outside the list.
    int RowAt(double y) const;
    // The area the rows are drawn on (pointer events arrive there).
    Gtk::Widget& RowsArea() { return rows_; }

protected:
    bool on_key_press_event(GdkEventKey* event) override;
    bool on_button_press_event(GdkEventButton* event) override;

private:
    bool DrawRows(const Cairo::RefPtr<Cairo::Context>& cr);
    bool RowsMotion(GdkEventMotion* event);
    bool RowsPress(GdkEventButton* event);
    bool RowsRelease(GdkEventButton* event);
    void Grab();
    void Ungrab();

    FontPicker& picker_;
    Gtk::Frame frame_;
    Gtk::ScrolledWindow scroller_;
    Gtk::DrawingArea rows_;
    Glib::RefPtr<Gdk::Seat> grabbedSeat_;
    bool open_ = false;
    bool pressedInRows_ = false;
};

}  // namespace quoralt
