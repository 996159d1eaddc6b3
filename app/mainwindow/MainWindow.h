#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/paned.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/separatortoolitem.h>
#include <gtkmm/statusbar.h>
#include <gtkmm/textview.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolbutton.h>
#include <gtkmm/window.h>

#include <functional>
#include <optional>
#include <string>

#include "app/commands/OutputWindow.h"
#include "app/mainwindow/Action.h"
#include "app/mainwindow/CaptureController.h"
#include "app/mainwindow/CommandAvailability.h"
#include "app/mainwindow/MainWindowFlags.h"
#include "app/mainwindow/NavigationController.h"
#include "app/mainwindow/PageBrowser.h"
#include "app/mainwindow/StatusCaption.h"
#include "app/mainwindow/Timer.h"
#include "app/mainwindow/WindowSettings.h"
#include "base/Prompts.h"
#include "controls/preview/PreviewView.h"
#include "output/SessionState.h"

namespace quoralt {

namespace testing {
class MainWindowProbe;
}

// The main window: browser, preview, log panel and the four commands. It keeps
// its widgets to itself: the output reaches it as an OutputWindow, the
// application through its hooks, tests through the public handlers (and
// MainWindowProbe for what only a test looks at).
// Handlers carry the names of the control and event they serve. Called from
// code they pass failures on; bound to GTK they show them in the error box.
class MainWindow : public Gtk::Window, public OutputWindow {
public:
    struct Services {
        Prompts& UserPrompts;
        TimerClock& Clock;
        PageBrowser& Browser;
        const WindowSettings& Settings;
        std::string InitialAddress;
    };

    // Builds the window and starts the navigation to the initial address;
    // a failure of that first navigation is dropped.
    explicit MainWindow(Services services);
    ~MainWindow() override;

    // What the application does for the window: set once, after the dialogs exist.
    struct ApplicationHooks {
        std::function<void()> SaveSettings;  // every confirmed close; throws to keep the window open
        std::function<void()> ShowSettings;  // Configuration > Settings
        std::function<void(const std::string& version)> ShowAbout;  // About > About Quoralt
    };
    void SetApplicationHooks(ApplicationHooks hooks);

    // What the output does for the window: the four commands' handlers and the
    // events of the window's life it must hear of.
    struct OutputHooks {
        std::function<void()> Save;
        std::function<void()> NewPdf;
        std::function<void()> ClosePdf;
        std::function<void()> GrabFromList;
        std::function<bool()> ClosePdfAtExit;  // a confirmed close; false keeps the window open
        std::function<void()> BrowserStopped;  // the user stopped the browser
    };
    void SetOutputHooks(OutputHooks hooks);

    // For the settings dialog: the preview's selection, and the availability rule
    // of the four commands for the chosen format and the open document.
    std::optional<PixelRect> CurrentSelection() const;
    void ApplyAvailabilityRule(bool pdfChosen);

    // Shows the capture session's state: the commands a list leaves available, and
    // the open document for the availability rule.
    void ShowSessionState(const SessionState& state);
    const SessionState& ShownSessionState() const { return session_; }

    // OutputWindow
    const RasterImage& PreviewImage() const override;
    std::optional<PixelRect> PreviewSelection() const override;
    void SetPreviewImage(RasterImage image) override;
    const PageText* PreviewText() const override;
    void SetPreviewText(PageText text) override;
    std::string AddressText() const override;
    void SetAddressText(const std::string& text) override;
    std::string PageTitle() const override;
    ListPage LoadAndCapture(const std::string& address, std::chrono::seconds limit,
                            const std::function<bool()>& stopRequested) override;
    bool HeaderPending() const override { return flags_.HeaderPending; }
    void SetHeaderPending(bool value) override { flags_.HeaderPending = value; }
    void Report(OutputEvent event) override;
    bool SaveEnabled() const override;
    void SetGrabFromListAction(const std::string& caption, std::function<void()> handler) override;
    void SetListLabelVisible(bool visible) override;

    // Every wait on the page ends by wholePage, and its preload pass, which it can do
    // without, by preload. Default bounds lift them.
    void SetPageBounds(const WaitBound& wholePage, const WaitBound& preload);
    bool PageReady() const { return flags_.PageReady; }

    // Part of the log panel: one line per completed operation.
    void LogPanelAppend(const std::string& line);
    std::string LogPanelText() const;
    std::string StatusBarText() const;
    PageBrowser& Browser() { return services_.Browser; }
    // Runs a handler as GTK callbacks run it: failures go to the error box.
    void Guarded(const std::function<void()>& handler);

    // Navigation and loading.
    void OnGoClicked();
    void OnAddressEntryClicked();
    void OnAddressEntryLeft();
    void OnGoBackClicked();
    void OnGoForwardClicked();
    void OnStopClicked();
    void OnReloadClicked();
    void OnGoHomeClicked();
    void OnDownloadBegin();
    void OnDownloadComplete();
    void OnDocumentComplete(const std::string& url);
    void OnProgressTimer();
    void OnDownloadTimeout();
    void OnGrabNowClicked();
    void OnRemoveSelectionClicked();
    void OnCopyImageClicked();  // the selection, or the whole capture, to the clipboard
    // The page's context menu, on the element it was opened on.
    void OnHideFromCaptureClicked();
    void OnSelectThisElementClicked();
    void OnShowHiddenElementsClicked();
    // Menus.
    void OnExitClicked();
    void OnSettingsClicked();
    void OnAboutClicked();
    // Closing: the question, then the settings written. Returns whether the window may close.
    bool ConfirmClose();
    bool OnClose();

private:
    friend class testing::MainWindowProbe;

    void BuildMenus();
    void BuildCoolBar();
    void BuildWorkArea();
    void BuildBottomPanel();
    void ConnectBrowser();
    void OnCreate();
    bool on_delete_event(GdkEventAny* event) override;
    bool on_key_press_event(GdkEventKey* event) override;
    Action::Guard GuardFunction();
    // The capture on completion, telling the hooks when it ended without a page.
    void RunCapture(const std::string& url);
    // The same capture of the page as it is now, after the user changed it.
    void CaptureAgain();
    // The panes have their first sizes: a page that completed before then is captured
    // now, at the width the view keeps.
    void OnPanesPlaced();
    void OnPageCommandChosen(PageCommand command);

    ApplicationHooks applicationHooks_;
    OutputHooks outputHooks_;
    MainWindowFlags flags_;
    SessionState session_;
    // When a list address's preload pass must end (none outside a list).
    WaitBound preloadBound_;
    // A list address is loading: its loader, not the window, decides when it is captured.
    bool listLoading_ = false;
    // A page that completed before the panes had their sizes, to be captured once they do.
    std::optional<std::string> captureWhenPlaced_;
    // The preview holds the current page's capture as drawn: not cropped or stamped
    // since, and no newer load begun.
    bool previewHoldsCapture_ = false;
    // What the preview's page says, on its pixels; none when the capture took no text.
    std::optional<PageText> previewText_;

    Action saveAction_;
    Action newPdfAction_;
    Action closePdfAction_;
    Action grabFromListAction_;
    Action copyImageAction_;  // enabled while the preview holds a capture
    CommandAvailability commands_;

    Timer progressTimer_;
    Timer downloadTimer_;

    Gtk::Box layout_{Gtk::ORIENTATION_VERTICAL};
    Gtk::MenuBar menuBar_;
    Gtk::MenuItem fileMenuItem_, newPdfMenuItem_, closePdfMenuItem_, saveMenuItem_, copyImageMenuItem_,
        grabFromListMenuItem_, exitMenuItem_;
    Gtk::SeparatorMenuItem closePdfSeparator_, saveSeparator_, exitSeparator_;
    Gtk::MenuItem configurationMenuItem_, settingsMenuItem_, aboutMenuItem_, aboutQuoraltMenuItem_;
    Gtk::Menu fileMenu_, configurationMenu_, aboutMenu_;

    Gtk::Box toolBand_{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Toolbar toolBar_;
    Gtk::ToolButton goBackButton_, goForwardButton_, stopButton_, reloadButton_, goHomeButton_;
    Gtk::SeparatorToolItem stopSeparator_, homeSeparator_;
    Gtk::Box addressBand_{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Label addressLabel_;
    Gtk::Entry addressEntry_;
    Gtk::Button goButton_;
    Gtk::Button grabNowButton_;

    Gtk::Paned logSplit_{Gtk::ORIENTATION_VERTICAL};
    Gtk::Paned browserPreviewSplit_{
        Gtk::ORIENTATION_HORIZONTAL};  // the two panes and browserPreviewSplit_ between them
    Gtk::Box previewPane_{Gtk::ORIENTATION_VERTICAL};
    Gtk::Box previewTopStrip_{Gtk::ORIENTATION_VERTICAL};
    StatusCaption statusCaption_;
    Gtk::ProgressBar progressBar_;
    Gtk::Label previewLabel_;
    PreviewView preview_;
    Gtk::Button removeSelectionButton_;

    Gtk::Grid bottomPanel_;
    Gtk::Label logLabel_;
    Gtk::ScrolledWindow logScroller_;
    Gtk::TextView logView_;
    Gtk::Box commandColumn_{Gtk::ORIENTATION_VERTICAL};
    Gtk::Label listWaitNotice_;
    Gtk::Box commandButtons_{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Button grabFromListButton_, saveButton_, newPdfButton_, closePdfButton_;

    Gtk::Statusbar statusBar_;

    NavigationController navigation_;
    CaptureController capture_;

    Services services_;
    bool splitterPlaced_ = false;
    bool panesReady_ = false;
};

}  // namespace quoralt
