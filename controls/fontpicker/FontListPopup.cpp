/*
 * Shows the picker's list in a popup window and turns mouse and keyboard input into calls on the
 * picker. The picker owns the items and the choice; the popup keeps just its open, pressed and
 * grab state and reads the rest from the picker when it needs it. Prepare sizes the window, Open
 * places it, shows it and takes the input grab, and Close undoes the grab and hides it. The event
 * handlers end the list through the picker's CloseUp.
 */
#include "controls/fontpicker/FontListPopup.h"

#include <algorithm>
#include <cmath>

#include "base/Prompts.h"
#include "controls/fontpicker/FontPicker.h"

namespace quoralt {

FontListPopup::FontListPopup(FontPicker& picker) : Gtk::Window(Gtk::WINDOW_POPUP), picker_(picker) {
    set_type_hint(Gdk::WINDOW_TYPE_HINT_COMBO);
    set_resizable(false);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK);

    rows_.get_style_context()->add_class(GTK_STYLE_CLASS_VIEW);
    // GDK delivers just the event types a widget has asked for, so the motion, press and release
    // handlers below depend on this mask.
    rows_.add_events(Gdk::POINTER_MOTION_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    rows_.signal_draw().connect(sigc::mem_fun(*this, &FontListPopup::DrawRows));
    rows_.signal_motion_notify_event().connect(sigc::mem_fun(*this, &FontListPopup::RowsMotion));
    rows_.signal_button_press_event().connect(sigc::mem_fun(*this, &FontListPopup::RowsPress));
    rows_.signal_button_release_event().connect(sigc::mem_fun(*this, &FontListPopup::RowsRelease));

    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.add(rows_);
    frame_.set_shadow_type(Gtk::SHADOW_OUT);
    frame_.add(scroller_);
    add(frame_);
    // Showing the frame rather than the window makes the contents ready while the popup itself
    // stays hidden until Open.
    frame_.show_all();
}

int FontListPopup::Prepare(int width, int visibleRows) {
    const int rowHeight = picker_.ItemHeight();
    const int count = static_cast<int>(picker_.Items().size());
    // The row area gets the height of the whole list, while the scroller below is limited to
    // visibleRows, so longer lists scroll. An empty list still takes the height of one row.
    rows_.set_size_request(-1, std::max(count, 1) * rowHeight);
    // Allows the border plus one pixel on each side: with a border of 0 and a width of 200, the
    // scroller asks for 198.
    const int frameWidth = 2 * (static_cast<int>(frame_.get_border_width()) + 1);
    scroller_.set_size_request(std::max(width - frameWidth, 1), std::max(visibleRows, 1) * rowHeight);
    int minimum = 0, natural = 0;
    get_preferred_height(minimum, natural);
    resize(width, natural);
    return natural;
}

void FontListPopup::Open(int x, int y) {
    if (auto* top = dynamic_cast<Gtk::Window*>(picker_.get_toplevel()); top && top->get_is_toplevel()) {
        set_transient_for(*top);
    }
    move(x, y);
    // The window must be shown before Grab, which needs its GDK window for the seat grab.
    show();
    open_ = true;
    pressedInRows_ = false;
    ScrollToRow(picker_.ItemIndex());
    Grab();
}

void FontListPopup::Close() {
    // Makes repeated calls harmless: without this test a second Close would remove a modal grab
    // that was not added. The flag is cleared before the grab is released, so a nested call
    // returns here too.
    if (!open_) return;
    open_ = false;
    Ungrab();
    hide();
}

void FontListPopup::Grab() {
    add_modal_grab();
    auto window = get_window();
    auto seat = get_display()->get_default_seat();
    // The seat grab brings in clicks made outside the application, which on_button_press_event
    // uses to close the list. The seat is remembered just on success, so Ungrab releases no grab
    // that was refused; the modal grab holds either way.
    if (window && seat && seat->grab(window, Gdk::SEAT_CAPABILITY_ALL, true) == Gdk::GRAB_SUCCESS) {
        grabbedSeat_ = seat;
    }
}

void FontListPopup::Ungrab() {
    if (grabbedSeat_) {
        grabbedSeat_->ungrab();
        grabbedSeat_.reset();
    }
    remove_modal_grab();
}

void FontListPopup::ScrollToRow(int row) {
    if (row < 0) return;
    auto adjustment = scroller_.get_vadjustment();
    const double rowHeight = picker_.ItemHeight();
    const double top = row * rowHeight;
    // Before the scroller has a real size its page size cannot be used, so the page is worked out
    // from the number of drop-down rows.
    const double page = scroller_.get_allocated_height() > 1 ? adjustment->get_page_size()
                                                             : picker_.DropDownCount() * rowHeight;
    if (top < adjustment->get_value()) {
        adjustment->set_value(top);
    } else if (top + rowHeight > adjustment->get_value() + page) {
        // Scrolls just far enough to put the row at the bottom edge. With rows of 20, a page of
        // 160 and a value of 0, row 10 ends at 220, so the value becomes 60.
        adjustment->set_value(top + rowHeight - page);
    }
}

int FontListPopup::RowAt(double y) const {
    if (y < 0) return -1;
    const int row = static_cast<int>(std::floor(y / picker_.ItemHeight()));
    // With rows of 20, y = 45 gives row 2. A position below the last item gives -1, as one above
    // the first does.
    return row < static_cast<int>(picker_.Items().size()) ? row : -1;
}

bool FontListPopup::DrawRows(const Cairo::RefPtr<Cairo::Context>& cr) {
    SilentCall(
        [&] {
            const int width = rows_.get_allocated_width();
            const int rowHeight = picker_.ItemHeight();
            auto style = rows_.get_style_context();
            style->render_background(cr, 0, 0, width, rows_.get_allocated_height());

            double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
            cr->get_clip_extents(clipLeft, clipTop, clipRight, clipBottom);
            const int count = static_cast<int>(picker_.Items().size());
            // Limits the work to the rows that touch the clip: with rows of 20 and a clip from 50
            // to 130, rows 2 to 6 are drawn.
            const int first = std::max(0, static_cast<int>(clipTop) / rowHeight);
            const int last = std::min(count - 1, static_cast<int>(clipBottom) / rowHeight);
            for (int row = first; row <= last; ++row) {
                const int top = row * rowHeight;
                const bool chosen = row == picker_.ItemIndex();
                // The saved style keeps the selected state from carrying over to the next row. The
                // text colour has to be read before the restore, while that state is still set.
                style->context_save();
                if (chosen) style->set_state(style->get_state() | Gtk::STATE_FLAG_SELECTED);
                if (chosen) style->render_background(cr, 0, top, width, rowHeight);
                const Gdk::RGBA fontColor = style->get_color(style->get_state());
                style->context_restore();
                cr->save();
                cr->rectangle(0, top, width, rowHeight);
                cr->clip();
                picker_.DrawItem(cr, row, top, true, fontColor);
                cr->restore();
            }
        },
        "a font picker event must not leave its GTK callback");
    return true;
}

bool FontListPopup::RowsMotion(GdkEventMotion* event) {
    SilentCall(
        [&] {
            const int row = RowAt(event->y);
            // Motion events arrive many times within one row, so the picker is called just when
            // the row changes.
            if (row >= 0 && row != picker_.ItemIndex()) picker_.ChooseItem(row);
        },
        "a font picker event must not leave its GTK callback");
    return true;
}

bool FontListPopup::RowsPress(GdkEventButton* event) {
    if (event->button == 1) pressedInRows_ = true;
    return true;
}

bool FontListPopup::RowsRelease(GdkEventButton* event) {
    SilentCall(
        [&] {
            // A release counts after a press in the rows. Open clears the flag, so letting go of a
            // button that was pressed before the list opened neither chooses a row nor closes the
            // list.
            if (event->button != 1 || !pressedInRows_) return;
            pressedInRows_ = false;
            const int row = RowAt(event->y);
            if (row >= 0) picker_.ChooseItem(row);
            // The list closes even when the release falls on no row; the choice then stays as the
            // last motion or key left it.
            picker_.CloseUp();
        },
        "a font picker event must not leave its GTK callback");
    return true;
}

bool FontListPopup::on_button_press_event(GdkEventButton* event) {
    bool handled = false;
    SilentCall(
        [&] {
            int left = 0, top = 0;
            if (auto window = get_window()) window->get_origin(left, top);
            // Root coordinates are compared because, under the grab, the event's own coordinates
            // may belong to another window. The right and bottom edges are exclusive: left 100 and
            // width 200 take in 100 to 299.
            const bool inside = event->x_root >= left && event->x_root < left + get_allocated_width() &&
                                event->y_root >= top && event->y_root < top + get_allocated_height();
            if (!inside) {
                picker_.CloseUp();
                handled = true;
            }
        },
        "a font picker event must not leave its GTK callback");
    return handled || Gtk::Window::on_button_press_event(event);
}

bool FontListPopup::on_key_press_event(GdkEventKey* event) {
    bool handled = true;
    SilentCall(
        [&] {
            const bool alt = (event->state & GDK_MOD1_MASK) != 0;
            // A page step is one row less than the visible count, so one row stays in view as a
            // guide: 8 visible rows give a step of 7. The minimum of 1 keeps the keys working with
            // a single visible row.
            const int page = std::max(picker_.DropDownCount() - 1, 1);
            switch (event->keyval) {
                // Escape closes the list just as Enter does; moving through the rows has already
                // changed the picker's choice, and this handler does not set it back.
                case GDK_KEY_Escape:
                case GDK_KEY_Return:
                case GDK_KEY_KP_Enter:
                case GDK_KEY_ISO_Enter:
                case GDK_KEY_Tab:
                case GDK_KEY_F4:
                    picker_.CloseUp();
                    break;
                case GDK_KEY_Up:
                case GDK_KEY_KP_Up:
                    if (alt)
                        picker_.CloseUp();
                    else
                        picker_.MoveChoice(-1);
                    break;
                case GDK_KEY_Down:
                case GDK_KEY_KP_Down:
                    if (alt)
                        picker_.CloseUp();
                    else
                        picker_.MoveChoice(1);
                    break;
                case GDK_KEY_Page_Up:
                case GDK_KEY_KP_Page_Up:
                    picker_.MoveChoice(-page);
                    break;
                case GDK_KEY_Page_Down:
                case GDK_KEY_KP_Page_Down:
                    picker_.MoveChoice(page);
                    break;
                case GDK_KEY_Home:
                case GDK_KEY_KP_Home:
                    picker_.ChooseItem(0);
                    break;
                case GDK_KEY_End:
                case GDK_KEY_KP_End:
                    // On an empty list this passes -1 to the picker.
                    picker_.ChooseItem(static_cast<int>(picker_.Items().size()) - 1);
                    break;
                default:
                    // Returning false for other keys lets GTK carry on with the event.
                    handled = false;
            }
        },
        "a font picker event must not leave its GTK callback");
    return handled;
}

}  // namespace quoralt
