#include "app/mainwindow/QuoraltApplication.h"

#include <glibmm/miscutils.h>
#include <gtkmm/application.h>
#include <gtkmm/icontheme.h>

#include "app/mainwindow/WebKitPageBrowser.h"
#include "app/settings/ProgramFolders.h"
#include "app/settings/Settings.h"
#include "controls/prompts/GtkPrompts.h"

namespace quoralt {

// What the settings dialog asks of the main window.
class QuoraltApplication::SettingsHost : public SettingsDialogHost {
public:
    SettingsHost(QuoraltApplication& application, TForm1& form) : application_(application), form_(form) {}

    std::optional<SelectionCorners> CurrentSelection() override {
        if (!form_.Preview.HasSelection()) {
            return std::nullopt;
        }
        const PreviewSelection selection = form_.Preview.Selection();
        return SelectionCorners{selection.X1, selection.Y1, selection.X2, selection.Y2};
    }
    bool PdfOpen() override { return form_.Flags.PdfOpen; }
    void ClosePdfForSettings() override {
        if (application_.ClosePdfForSettings) {
            application_.ClosePdfForSettings();
        }
        form_.Flags.PdfOpen = false;
    }
    void ApplyAvailabilityRule() override {
        form_.Commands.ApplyRule(application_.settings_.PdfChosen(), form_.Flags.PdfOpen);
    }

private:
    QuoraltApplication& application_;
    TForm1& form_;
};

QuoraltApplication::QuoraltApplication(Prompts& prompts, TimerClock& clock, PageBrowser& browser,
                                       StartupOptions options)
    : storeFile_(options.StoreFile.empty() ? SettingsStoreFile() : options.StoreFile) {
    form1_ = std::make_unique<TForm1>(TForm1::Services{prompts, clock, browser, settings_, options.InitialAddress});
    host_ = std::make_unique<SettingsHost>(*this, *form1_);
    form2_ = std::make_unique<TForm2>();
    form3_ = std::make_unique<TForm3>(prompts, *host_);
    form2_->set_transient_for(*form1_);
    form3_->set_transient_for(*form1_);
    settings_.Attach(form3_.get());

    form1_->Flags.PdfOpen = false;
    form1_->Flags.AddressSelected = false;
    form3_->fFont.SetFontName("Verdana");
    LoadSettings(*form3_, storeFile_);

    form1_->ShowSettings = [this] { form3_->ShowSettings(); };
    form1_->ShowAbout = [this](const std::string& version) { form2_->ShowAbout(version); };
    form1_->SaveSettings = [this] { SaveSettings(*form3_, storeFile_); };

    output_ = std::make_unique<MainWindowOutput>(*form1_, *form3_, prompts);
    ClosePdfForSettings = [this] { output_->Output().ClosePdfBeforeSettings(); };
}

QuoraltApplication::~QuoraltApplication() {
    form1_.reset();
    settings_.Attach(nullptr);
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
    WebKitPageBrowser browser(kMakerWebSite);
    QuoraltApplication application(prompts, clock, browser);
    prompts.SetParent(&application.Form1());
    const int status = toolkit->run(application.Form1());
    prompts.SetParent(nullptr);
    return status;
}

}  // namespace quoralt
