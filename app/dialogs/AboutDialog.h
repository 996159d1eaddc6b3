#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

namespace quoralt {

// The maker's web site, the About box link: the program's own welcome page
// until the project has a site of its own.
std::string MakerWebSite();

namespace testing {
class AboutDialogProbe;
}

// The About box "About": banner, product and maker notice, the version text,
// the web-site button and Close.
class AboutDialog : public Gtk::Dialog {
public:
    AboutDialog();

    // The main window's "About > About Quoralt" (OnAboutClicked): takes
    // the status bar's text as the version text and shows the box modally.
    void ShowAbout(const std::string& versionText);

    void OnWebSiteClicked();  // opens the web site; a failure is ignored
    void OnCloseClicked();    // "Close"

    // Opens an address in the default browser; tests put a recorder here.
    void SetAddressOpener(std::function<void(Gtk::Window&, const std::string&)> opener);

private:
    friend class testing::AboutDialogProbe;

    bool DrawBanner(const Cairo::RefPtr<Cairo::Context>& cr);

    Gtk::DrawingArea banner_;    // banner, 430 by 100
    Gtk::Label productLabel_;    // product name and maker notice
    Gtk::Label versionLabel_;    // version text
    Gtk::Button webSiteButton_;  // the web site
    Gtk::Button closeButton_;    // "Close"
    std::function<void(Gtk::Window&, const std::string&)> openAddress_;
};

// Opens an address with the desktop's default handler; failures are ignored.
void OpenAddressInBrowser(Gtk::Window& parent, const std::string& address);

}  // namespace quoralt
