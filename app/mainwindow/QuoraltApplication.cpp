#include "app/mainwindow/QuoraltApplication.h"

#include <glibmm/miscutils.h>
#include <gtkmm/application.h>
#include <gtkmm/icontheme.h>

#include <exception>
#include <iostream>

#include "app/mainwindow/WebKitPageBrowser.h"
#include "app/settings/ProgramFolders.h"
#include "app/settings/Settings.h"
#include "capture/Sandbox.h"
#include "controls/prompts/GtkPrompts.h"

namespace quoralt {

// What the settings dialog asks of the main window.
class QuoraltApplication::SettingsHost : public SettingsDialogHost {
public:
    SettingsHost(QuoraltApplication& application, MainWindow& mainWindow)
        : application_(application), mainWindow_(mainWindow) {}

    std::optional<PixelRect> CurrentSelection() override { return mainWindow_.CurrentSelection(); }
    bool PdfOpen() override { return application_.session_.State().PdfOpen; }
    // Quietly: the dialog has asked its own question.
    void ClosePdfForSettings() override { application_.session_.ClosePdf(); }
    Settings CurrentSettings() override { return application_.userSettings_; }
    void AcceptSettings(const Settings& values) override {
        application_.userSettings_ = values;
        application_.ApplyPagePreparation();
    }
    void ApplyAvailabilityRule() override {
        mainWindow_.ApplyAvailabilityRule(application_.settings_.PdfChosen());
    }

private:
    QuoraltApplication& application_;
    MainWindow& mainWindow_;
};

QuoraltApplication::QuoraltApplication(Prompts& prompts, TimerClock& clock, PageBrowser& browser,
                                       StartupOptions options)
    : browser_(browser),
      storeFile_(options.StoreFile.empty() ? SettingsStoreFile() : options.StoreFile),
      session_(outputClock_) {
    mainWindow_ = std::make_unique<MainWindow>(
        MainWindow::Services{prompts, clock, browser, settings_, options.InitialAddress});
    host_ = std::make_unique<SettingsHost>(*this, *mainWindow_);
    aboutDialog_ = std::make_unique<AboutDialog>();
    settingsDialog_ = std::make_unique<SettingsDialog>(prompts, *host_);
    aboutDialog_->set_transient_for(*mainWindow_);
    settingsDialog_->set_transient_for(*mainWindow_);

    // Kept as the name even where Verdana is not installed; the box then shows
    // the font that draws the header in its place.
    settingsDialog_->SetFontName("Verdana");
    // Loaded through the dialog's controls, which keep each value within what they show.
    LoadSettings(*settingsDialog_, storeFile_);
    userSettings_ = settingsDialog_->Take();
    ApplyPagePreparation();
    if (!options.SandboxNotice.empty()) {
        mainWindow_->LogPanelAppend(options.SandboxNotice);
    }

    MainWindow::ApplicationHooks hooks;
    hooks.SaveSettings = [this] { SaveSettings(userSettings_, storeFile_); };
    hooks.ShowSettings = [this] { settingsDialog_->ShowSettings(); };
    hooks.ShowAbout = [this](const std::string& version) { aboutDialog_->ShowAbout(version); };
    mainWindow_->SetApplicationHooks(std::move(hooks));

    output_ =
        std::make_unique<MainWindowOutput>(session_, *mainWindow_, userSettings_, prompts, outputClock_);
}

QuoraltApplication::~QuoraltApplication() {
    DestroyMainWindow();
    // The window's close handler writes an open document; a program ended without it
    // (by the session manager, say) still writes it. Nobody is left to ask.
    if (session_.State().PdfOpen) {
        try {
            session_.ClosePdf();
        } catch (const std::exception& error) {
            std::cerr << "quoralt: the PDF file could not be written: " << error.what() << '\n';
        }
    }
}

void QuoraltApplication::ApplyPagePreparation() {
    PagePreparation preparation;
    preparation.AnswerCookiePopups = userSettings_.CookiePopups;
    preparation.BlockAds = userSettings_.BlockAds;
    browser_.SetPreparation(preparation);
    browser_.SetCaptureCeiling(CaptureCeiling{userSettings_.MaxWidth, userSettings_.MaxHeight});
}

int RunQuoralt() {
    Glib::set_application_name(GtkPrompts::ApplicationTitle);
    // Several copies may run at once; no command line is read.
    const auto toolkit = Gtk::Application::create("com.orvessa.Quoralt", Gio::APPLICATION_NON_UNIQUE);
    // Installed, the icon comes from the theme; in the build tree it lies next to the program.
    Gtk::IconTheme::get_default()->append_search_path(ProgramFolder());
    Gtk::Window::set_default_icon_name("quoralt");
    GtkPrompts prompts;
    GlibTimerClock clock;
    // Decided before the browser exists: its first page process starts confined or not.
    const SandboxDecision sandbox = DecideSandbox(StoredSandboxChoice(SettingsStoreFile()));
    // Sign-ins and site data last from one run to the next, as in any browser.
    WebKitPageBrowser browser(MakerWebSite(),
                              {SiteDataStore::Kind::Persistent, SiteDataFolder(), sandbox.Confined});
    StartupOptions options;
    options.SandboxNotice = sandbox.Notice;
    QuoraltApplication application(prompts, clock, browser, options);
    prompts.SetParent(&application.Window());
    const int status = toolkit->run(application.Window());
    prompts.SetParent(nullptr);
    return status;
}

}  // namespace quoralt
