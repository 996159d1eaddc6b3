/*
 * Builds and runs a modal About box with a painted banner, a fixed text, a version line handed in
 * on showing, a web site button and a Close button. The web address goes through the OpenAddress
 * callable, which starts out as the GTK launcher below. Any response, whether from Close, Escape
 * or the window frame, hides the box and lets run() in ShowAbout return, so one object can be
 * shown repeatedly.
 */
#include "app/dialogs/TForm2.h"

#include <gtk/gtk.h>

namespace quoralt {

void OpenAddressInBrowser(Gtk::Window& parent, const std::string& address) {
    // GLib requires the error pointer to start as null; on failure GTK allocates the error, and
    // g_clear_error frees it.
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(parent.gobj(), address.c_str(), GDK_CURRENT_TIME, &error)) {
        g_clear_error(&error);  // nothing to tell the user: the box stays as it is
    }
}

TForm2::TForm2() : Gtk::Dialog("About", true), OpenAddress(OpenAddressInBrowser) {
    set_resizable(false);
    set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    set_default_size(430, 225);

    Image1.set_size_request(430, 100);
    Image1.signal_draw().connect(sigc::mem_fun(*this, &TForm2::DrawBanner));

    Label2.set_markup(
        "<b>Orvessa Quoralt</b>\nWhole web pages captured as images.\nCopyright \u00A9 Orvessa. All rights reserved.");
    Label2.set_justify(Gtk::JUSTIFY_CENTER);
    Label2.set_margin_top(8);
    Label1.set_margin_top(4);
    Label1.set_margin_bottom(8);

    auto* content = get_content_area();
    content->set_spacing(0);
    content->pack_start(Image1, Gtk::PACK_SHRINK);
    content->pack_start(Label2, Gtk::PACK_SHRINK);
    content->pack_start(Label1, Gtk::PACK_SHRINK);

    XPBitBtn2.set_label("www.orvessa.example");
    XPBitBtn2.set_tooltip_text(kMakerWebSite);
    XPBitBtn3.set_label("Close");
    // Packed directly and not as action widgets, so the buttons send no response by themselves:
    // the web site button leaves the box open, and Close sends its response in XPBitBtn3Click.
    get_action_area()->pack_start(XPBitBtn2, Gtk::PACK_SHRINK);
    get_action_area()->pack_start(XPBitBtn3, Gtk::PACK_SHRINK);
    XPBitBtn2.signal_clicked().connect([this] {
        try {
            XPBitBtn2Click();
        } catch (...) {
            // A failure to open the web site is ignored.
        }
    });
    XPBitBtn3.signal_clicked().connect([this] { XPBitBtn3Click(); });
    signal_response().connect([this](int) { hide(); });
    // run() shows only the window itself, so the children must be made visible here.
    content->show_all();
    get_action_area()->show_all();
}

void TForm2::ShowAbout(const std::string& versionText) {
    Label1.set_text(versionText);
    run();
}

void TForm2::XPBitBtn2Click() {
    if (OpenAddress) OpenAddress(*this, kMakerWebSite);
}

void TForm2::XPBitBtn3Click() { response(Gtk::RESPONSE_CLOSE); }

bool TForm2::DrawBanner(const Cairo::RefPtr<Cairo::Context>& cr) {
    const double width = Image1.get_allocated_width();
    const double height = Image1.get_allocated_height();
    auto gradient = Cairo::LinearGradient::create(0, 0, width, height);
    gradient->add_color_stop_rgb(0, 0.05, 0.16, 0.38);
    gradient->add_color_stop_rgb(1, 0.0, 0.45, 0.55);
    cr->set_source(gradient);
    cr->paint();

    // A page outline with a capture frame on it, at the left.
    cr->set_line_width(2);
    cr->set_source_rgb(1, 1, 1);
    cr->rectangle(24, 18, 48, 64);
    cr->stroke();
    cr->set_source_rgb(1.0, 0.8, 0.2);
    cr->set_dash(std::vector<double>{4, 3}, 0);
    cr->rectangle(32, 30, 32, 30);
    cr->stroke();
    cr->unset_dash();

    auto layout = Image1.create_pango_layout("");
    layout->set_markup("<span size='xx-large' weight='bold' foreground='white'>Quoralt</span>\n"
                       "<span foreground='#dfe8f0'>Whole web pages as images</span>");
    // Centres the text vertically: a layout 50 pixels high in a banner of 100 starts at y = 25.
    cr->move_to(96, (height - layout->get_pixel_logical_extents().get_height()) / 2);
    layout->show_in_cairo_context(cr);
    // True ends the draw signal here, so no further handler paints over the banner.
    return true;
}

}  // namespace quoralt
