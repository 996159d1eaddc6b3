/*
 * Shows the modal About box with a drawn banner, the version text it is given, a link button and
 * Close. ShowAbout sets the text and blocks in run() until a response comes; the response handler
 * only hides the box, so the same object can be shown again. The link goes through a replaceable
 * opener function, which starts as OpenAddressInBrowser.
 */
#include "app/dialogs/AboutDialog.h"

#include <gtk/gtk.h>

#include <utility>

#include "app/settings/ProgramFolders.h"
#include "base/IgnoredFailure.h"

namespace quoralt {

std::string MakerWebSite() { return WelcomePageAddress(); }

void OpenAddressInBrowser(Gtk::Window& parent, const std::string& address) {
    GError* error = nullptr;
    // On failure GLib allocates the error and the caller owns it, so it has to be freed even
    // though it is not shown.
    if (!gtk_show_uri_on_window(parent.gobj(), address.c_str(), GDK_CURRENT_TIME, &error)) {
        g_clear_error(&error);  // nothing to tell the user: the box stays as it is
    }
}

AboutDialog::AboutDialog() : Gtk::Dialog("About", true), openAddress_(OpenAddressInBrowser) {
    set_resizable(false);
    set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    set_default_size(430, 225);

    banner_.set_size_request(430, 100);
    banner_.signal_draw().connect(sigc::mem_fun(*this, &AboutDialog::DrawBanner));

    productLabel_.set_markup(
        "<b>Orvessa Quoralt</b>\nWhole web pages captured as images.\nCopyright \u00A9 Orvessa. All rights "
        "reserved.");
    productLabel_.set_justify(Gtk::JUSTIFY_CENTER);
    productLabel_.set_margin_top(8);
    versionLabel_.set_margin_top(4);
    versionLabel_.set_margin_bottom(8);

    auto* content = get_content_area();
    content->set_spacing(0);
    content->pack_start(banner_, Gtk::PACK_SHRINK);
    content->pack_start(productLabel_, Gtk::PACK_SHRINK);
    content->pack_start(versionLabel_, Gtk::PACK_SHRINK);

    webSiteButton_.set_label("Quoralt home page");
    webSiteButton_.set_tooltip_text(MakerWebSite());
    closeButton_.set_label("Close");
    // Packed directly rather than added as a dialog action, so a click on it sends no response and
    // the box stays open.
    get_action_area()->pack_start(webSiteButton_, Gtk::PACK_SHRINK);
    get_action_area()->pack_start(closeButton_, Gtk::PACK_SHRINK);
    webSiteButton_.signal_clicked().connect([this] {
        // The catch keeps an exception from the opener from travelling out through GTK's signal
        // code.
        try {
            OnWebSiteClicked();
        } catch (...) {
            LogIgnoredFailure("the About box opens the web site only as a courtesy");
        }
    });
    closeButton_.signal_clicked().connect([this] { OnCloseClicked(); });
    // Connected to the response rather than to the button, so closing by Escape or the title bar
    // hides the box too.
    signal_response().connect([this](int) { hide(); });
    content->show_all();
    get_action_area()->show_all();
}

void AboutDialog::ShowAbout(const std::string& versionText) {
    versionLabel_.set_text(versionText);
    run();
}

void AboutDialog::SetAddressOpener(std::function<void(Gtk::Window&, const std::string&)> opener) {
    openAddress_ = std::move(opener);
}

void AboutDialog::OnWebSiteClicked() {
    // An empty std::function throws when it is called, so a cleared opener makes the button do
    // nothing.
    if (openAddress_) openAddress_(*this, MakerWebSite());
}

void AboutDialog::OnCloseClicked() { response(Gtk::RESPONSE_CLOSE); }

bool AboutDialog::DrawBanner(const Cairo::RefPtr<Cairo::Context>& cr) {
    const double width = banner_.get_allocated_width();
    const double height = banner_.get_allocated_height();
    // The gradient runs from the top left to the bottom right corner of the allocated size, so it
    // still covers the banner if that is larger than asked for.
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
    // Dashes of 4 with gaps of 3. The frame spans 32 to 64 across and 30 to 60 down, inside the
    // outline's 24 to 72 and 18 to 82.
    cr->set_dash(std::vector<double>{4, 3}, 0);
    cr->rectangle(32, 30, 32, 30);
    cr->stroke();
    cr->unset_dash();

    auto layout = banner_.create_pango_layout("");
    layout->set_markup(
        "<span size='xx-large' weight='bold' foreground='white'>Quoralt</span>\n"
        "<span foreground='#dfe8f0'>Whole web pages as images</span>");
    // Centres the text vertically: in a banner 100 high, a text 40 high starts at 30. The left
    // edge at 96 clears the outline, which ends at 72.
    cr->move_to(96, (height - layout->get_pixel_logical_extents().get_height()) / 2);
    layout->show_in_cairo_context(cr);
    return true;
}

}  // namespace quoralt
