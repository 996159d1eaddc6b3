/*
 * Tells how loading goes through one label in an event box, since a plain label gets no clicks of
 * its own. The look held in look_ drives three things together: the label's text, the cursor and
 * whether a click reaches the handler. SetLook changes the look and then refreshes the cursor;
 * visibility stays with the callers, except that ShowNote also shows the caption.
 */
#include "app/mainwindow/StatusCaption.h"

#include <gdkmm/cursor.h>
#include <gdkmm/window.h>
#include <glibmm/markup.h>

namespace quoralt {

namespace {
constexpr const char* LoadingText = "Loading page ...";
constexpr const char* MoreDataText = "More data incoming... Click here to stop and grab.";
}  // namespace

StatusCaption::StatusCaption() : label_("Loading....") {
    label_.set_halign(Gtk::ALIGN_CENTER);
    label_.set_justify(Gtk::JUSTIFY_CENTER);
    label_.set_line_wrap(true);
    add(label_);
    label_.show();
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    // Hidden until loading starts; the window's show_all must not reveal it.
    set_no_show_all(true);
}

void StatusCaption::ShowNote(const std::string& text) {
    // The look goes first, because SetLook writes its own text, which the note then replaces.
    SetLook(Look::Initial);
    label_.set_text(text);
    show();
}

void StatusCaption::SetLook(Look look) {
    look_ = look;
    switch (look) {
        case Look::Initial:
            label_.set_text("Loading....");
            break;
        case Look::Loading:
            label_.set_text(LoadingText);
            break;
        case Look::MoreData:
            label_.set_markup(std::string("<span foreground=\"blue\" underline=\"single\">") +
                              Glib::Markup::escape_text(MoreDataText).raw() + "</span>");
            break;
    }
    UpdateCursor();
}

void StatusCaption::Click() {
    if (look_ == Look::MoreData && onClick_) {
        onClick_();
    }
}

// The cursor belongs to the GDK window, which exists from here on; a look set earlier gets its
// cursor now.
void StatusCaption::on_realize() {
    Gtk::EventBox::on_realize();
    UpdateCursor();
}

bool StatusCaption::on_button_release_event(GdkEventButton* event) {
    if (event->button == 1) {
        Click();
    }
    return true;
}

void StatusCaption::UpdateCursor() {
    const auto window = get_window();
    if (!window) {
        return;
    }
    if (look_ == Look::MoreData) {
        window->set_cursor(Gdk::Cursor::create(get_display(), "pointer"));
    } else {
        window->set_cursor();
    }
}

}  // namespace quoralt
