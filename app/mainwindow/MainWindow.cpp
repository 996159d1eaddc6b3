/*
 * Builds the main window and routes what happens in it: user actions, browser events and timer
 * ticks enter through small handlers that pass the work to navigation_, capture_ or the hooks. A
 * page normally goes from the browser's completion event through RunCapture into the preview; a
 * page of a list goes through LoadAndCapture, which blocks that normal path while it loads. GTK
 * and browser callbacks run inside Guarded, while direct callers of the handlers get the
 * exceptions themselves. The flags previewHoldsCapture_, listLoading_ and panesReady_ decide which
 * path an event takes, so a new handler must keep them true to the state.
 */
#include "app/mainwindow/MainWindow.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <glibmm/markup.h>

#include <algorithm>
#include <utility>

#include "app/mainwindow/ClipboardImage.h"
#include "base/Error.h"
#include "base/Version.h"
#include "output/ImageCanvas.h"

namespace quoralt {

namespace {

constexpr int ClientWidth = 723;
constexpr int ClientHeight = 526;
constexpr int MinimumWidth = 650;
constexpr int MinimumHeight = 450;
constexpr int PreviewPaneWidth = 287;
constexpr int BottomPanelHeight = 87;
// Applied to the browser view and to the preview pane alike; both are packed as not shrinkable, so
// the splitter cannot push either below this width.
constexpr int MinimumPaneWidth = 100;

constexpr Shortcut Ctrl(guint key) { return Shortcut{key, GDK_CONTROL_MASK}; }

}  // namespace

// The four output commands start with empty handlers, which SetOutputHooks fills in later; only
// the copy command is complete from the start. The callbacks built here reach services_ through
// Guarded or use widgets of the window, and services_ is initialised after the timers and
// controllers, so none of them may run before the initialiser list is done.
MainWindow::MainWindow(Services services)
    : saveAction_("&Save", Ctrl(GDK_KEY_s), {}),
      newPdfAction_("Create &new PDF", Ctrl(GDK_KEY_n), {}),
      closePdfAction_("&Close PDF", Shortcut{}, {}),
      grabFromListAction_("&Grab from list", Ctrl(GDK_KEY_g), {}),
      copyImageAction_("Copy &image", Shortcut{GDK_KEY_c, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)},
                       [this] { OnCopyImageClicked(); }),
      commands_(saveAction_, newPdfAction_, closePdfAction_, grabFromListAction_),
      progressTimer_(services.Clock, 100, [this] { Guarded([this] { OnProgressTimer(); }); }),
      downloadTimer_(services.Clock, 1000, [this] { Guarded([this] { OnDownloadTimeout(); }); }),
      navigation_({services.Browser, flags_, commands_, services.Settings, addressEntry_, statusCaption_,
                   progressBar_, progressTimer_, downloadTimer_}),
      capture_({services.Browser, flags_, session_, preloadBound_, commands_, services.Settings, navigation_,
                preview_, previewText_, addressEntry_, statusCaption_,
                [this](const std::string& line) { LogPanelAppend(line); }}),
      services_(std::move(services)) {
    set_title("Quoralt");
    set_default_size(ClientWidth, ClientHeight);
    set_size_request(MinimumWidth, MinimumHeight);
    set_position(Gtk::WIN_POS_CENTER);
    set_icon_name("quoralt");

    BuildMenus();
    BuildCoolBar();
    BuildWorkArea();
    BuildBottomPanel();
    statusBar_.push(VersionText);

    layout_.pack_start(menuBar_, Gtk::PACK_SHRINK);
    layout_.pack_start(toolBand_, Gtk::PACK_SHRINK);
    layout_.pack_start(logSplit_, Gtk::PACK_EXPAND_WIDGET);
    layout_.pack_start(statusBar_, Gtk::PACK_SHRINK);
    add(layout_);
    // Must follow the four Build calls and the packing, as it shows just the widgets already in
    // the tree. The list notice is exempt through its no-show-all setting.
    show_all_children();

    // Save is the widest of the four command buttons.
    int widest = 0;
    // Measured after the captions are set and the widgets shown, since the natural width depends
    // on both. If the widest of these three asks for 120 pixels, Save gets 136; the -1 leaves its
    // height to GTK.
    for (Gtk::Button* other : {&grabFromListButton_, &newPdfButton_, &closePdfButton_}) {
        int minimum = 0;
        int natural = 0;
        other->get_preferred_width(minimum, natural);
        widest = std::max(widest, natural);
    }
    saveButton_.set_size_request(widest + 16, -1);

    commands_.WindowCreated();
    copyImageAction_.SetEnabled(false);
    // The copy command follows the preview from here on: each change asks again whether there is a
    // picture, so code that sets or clears the image need not touch the action.
    preview_.signal_changed().connect([this] { copyImageAction_.SetEnabled(preview_.HoldsPicture()); });
    // GTK accepts a widget as the window's default only if it can be one, so this comes before
    // set_default.
    goButton_.set_can_default(true);
    set_default(goButton_);
    set_focus(addressEntry_);
    // The events are connected before OnCreate starts the first navigation; the other way round,
    // events raised by that navigation could find no handler.
    ConnectBrowser();
    OnCreate();
}

// The browser is held by reference and can outlive the window. Its events are replaced by empty
// ones first, because the old ones hold this pointer and would otherwise call into a window being
// taken apart.
MainWindow::~MainWindow() {
    services_.Browser.SetEvents({});
    // The child widgets are members and go before the window itself: let the
    // window forget them first.
    unset_default();
    unset_focus();
    remove();
    progressTimer_.SetEnabled(false);
    downloadTimer_.SetEnabled(false);
}

// Called once at the end of the constructor, when the address entry already holds the initial
// address from BuildCoolBar. An exception leaving here would end the construction of the window,
// so the failure is swallowed.
void MainWindow::OnCreate() {
    SilentCall([this] { OnGoClicked(); }, "the first page need not load for the program to start");
}

void MainWindow::Guarded(const std::function<void()>& handler) {
    GuardedCall(services_.UserPrompts, handler);
}

// The returned function holds a plain pointer to the window, so whatever keeps it must not call it
// after the window is gone. The actions that receive it are members.
Action::Guard MainWindow::GuardFunction() {
    return [this](const std::function<void()>& handler) { Guarded(handler); };
}

// The output commands appear here as menu items and again as buttons in BuildBottomPanel, through
// the same Action objects. Exit, Settings and About have no Action and are connected directly,
// each inside Guarded.
void MainWindow::BuildMenus() {
    const auto item = [](Gtk::MenuItem& menuItem, const char* caption) {
        menuItem.set_use_underline(true);
        menuItem.set_label(caption);
    };
    item(fileMenuItem_, "_File");
    item(exitMenuItem_, "_Exit");
    item(configurationMenuItem_, "_Configuration");
    item(settingsMenuItem_, "_Settings");
    item(aboutMenuItem_, "_About");
    item(aboutQuoraltMenuItem_, "About Quoralt");

    newPdfAction_.ShowOn(newPdfMenuItem_, GuardFunction());
    closePdfAction_.ShowOn(closePdfMenuItem_, GuardFunction());
    saveAction_.ShowOn(saveMenuItem_, GuardFunction(), "Save current page");
    copyImageAction_.ShowOn(copyImageMenuItem_, GuardFunction());
    grabFromListAction_.ShowOn(grabFromListMenuItem_, GuardFunction());
    // The order of this list is the order in the menu. The loop needs one element type for the
    // whole braced list, so the separators are cast to MenuItem pointers; without the casts the
    // mixed types would not compile.
    for (Gtk::MenuItem* entry :
         {static_cast<Gtk::MenuItem*>(&newPdfMenuItem_), &closePdfMenuItem_,
          static_cast<Gtk::MenuItem*>(&closePdfSeparator_), &saveMenuItem_, &copyImageMenuItem_,
          static_cast<Gtk::MenuItem*>(&saveSeparator_), &grabFromListMenuItem_,
          static_cast<Gtk::MenuItem*>(&exitSeparator_), &exitMenuItem_}) {
        fileMenu_.append(*entry);
    }
    configurationMenu_.append(settingsMenuItem_);
    aboutMenu_.append(aboutQuoraltMenuItem_);
    fileMenuItem_.set_submenu(fileMenu_);
    configurationMenuItem_.set_submenu(configurationMenu_);
    aboutMenuItem_.set_submenu(aboutMenu_);
    menuBar_.append(fileMenuItem_);
    menuBar_.append(configurationMenuItem_);
    menuBar_.append(aboutMenuItem_);

    exitMenuItem_.signal_activate().connect([this] { Guarded([this] { OnExitClicked(); }); });
    settingsMenuItem_.signal_activate().connect([this] { Guarded([this] { OnSettingsClicked(); }); });
    aboutQuoraltMenuItem_.signal_activate().connect([this] { Guarded([this] { OnAboutClicked(); }); });
}

void MainWindow::BuildCoolBar() {
    // The handler comes as a member pointer, so one lambda serves all five buttons and wraps each
    // of them in Guarded. The hint is both label and tooltip; with the icons-only style set below,
    // the tooltip is what the user reads.
    const auto tool = [this](Gtk::ToolButton& button, const char* icon, const char* hint,
                             void (MainWindow::*handler)()) {
        button.set_icon_name(icon);
        button.set_label(hint);
        button.set_tooltip_text(hint);
        button.signal_clicked().connect(
            [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    tool(goBackButton_, "go-previous", "Go back", &MainWindow::OnGoBackClicked);
    tool(goForwardButton_, "go-next", "Go forward", &MainWindow::OnGoForwardClicked);
    tool(stopButton_, "process-stop", "Stop", &MainWindow::OnStopClicked);
    tool(reloadButton_, "view-refresh", "Reload", &MainWindow::OnReloadClicked);
    tool(goHomeButton_, "go-home", "Go home", &MainWindow::OnGoHomeClicked);
    toolBar_.set_toolbar_style(Gtk::TOOLBAR_ICONS);
    toolBar_.set_icon_size(Gtk::ICON_SIZE_LARGE_TOOLBAR);  // 24 x 24
    // Without the overflow arrow the toolbar asks for room for all its buttons instead of moving
    // some into a drop-down menu.
    toolBar_.set_show_arrow(false);
    for (Gtk::ToolItem* entry :
         {static_cast<Gtk::ToolItem*>(&goBackButton_), static_cast<Gtk::ToolItem*>(&goForwardButton_),
          static_cast<Gtk::ToolItem*>(&stopSeparator_), static_cast<Gtk::ToolItem*>(&stopButton_),
          static_cast<Gtk::ToolItem*>(&reloadButton_), static_cast<Gtk::ToolItem*>(&homeSeparator_),
          static_cast<Gtk::ToolItem*>(&goHomeButton_)}) {
        toolBar_.append(*entry);
    }

    addressLabel_.set_text("Address ");
    goButton_.set_label("Go");
    grabNowButton_.set_label("Grab now!");
    addressEntry_.set_text(services_.InitialAddress);
    addressEntry_.set_hexpand(true);
    // Enter goes straight to Go: the window's default button can be taken by a box
    // (the engine's sign-in box) and is not given back.
    addressEntry_.signal_activate().connect([this] { Guarded([this] { OnGoClicked(); }); });
    addressEntry_.add_events(Gdk::BUTTON_RELEASE_MASK | Gdk::FOCUS_CHANGE_MASK);
    // Before the entry's own handler, which ends the emission.
    addressEntry_.signal_button_release_event().connect([this](GdkEventButton*) {
        Guarded([this] { OnAddressEntryClicked(); });
        return false;
    });
    addressEntry_.signal_focus_out_event().connect([this](GdkEventFocus*) {
        Guarded([this] { OnAddressEntryLeft(); });
        return false;
    });
    goButton_.signal_clicked().connect([this] { Guarded([this] { OnGoClicked(); }); });
    grabNowButton_.signal_clicked().connect([this] { Guarded([this] { OnGrabNowClicked(); }); });

    addressBand_.set_spacing(4);
    addressBand_.set_border_width(4);
    addressBand_.pack_start(addressLabel_, Gtk::PACK_SHRINK);
    addressBand_.pack_start(addressEntry_, Gtk::PACK_EXPAND_WIDGET);
    addressBand_.pack_start(goButton_, Gtk::PACK_SHRINK);
    addressBand_.pack_start(grabNowButton_, Gtk::PACK_SHRINK);
    toolBand_.pack_start(toolBar_, Gtk::PACK_SHRINK);
    toolBand_.pack_start(addressBand_, Gtk::PACK_EXPAND_WIDGET);
}

void MainWindow::BuildWorkArea() {
    Gtk::Widget& browserView = services_.Browser.Widget();
    browserView.set_size_request(MinimumPaneWidth, -1);

    statusCaption_.set_halign(Gtk::ALIGN_FILL);
    statusCaption_.SetClickHandler([this] { Guarded([this] { OnGrabNowClicked(); }); });
    progressBar_.set_valign(Gtk::ALIGN_CENTER);
    previewLabel_.set_text("Image preview :");
    previewLabel_.set_halign(Gtk::ALIGN_START);
    previewTopStrip_.set_size_request(-1, 48);
    previewTopStrip_.set_spacing(2);
    previewTopStrip_.set_border_width(2);
    previewTopStrip_.pack_start(statusCaption_, Gtk::PACK_SHRINK);
    previewTopStrip_.pack_start(progressBar_, Gtk::PACK_SHRINK);
    previewTopStrip_.pack_end(previewLabel_, Gtk::PACK_SHRINK);

    removeSelectionButton_.set_label("Remove selection");
    removeSelectionButton_.set_size_request(-1, 26);
    removeSelectionButton_.signal_clicked().connect(
        [this] { Guarded([this] { OnRemoveSelectionClicked(); }); });

    previewPane_.set_size_request(MinimumPaneWidth, -1);
    previewPane_.pack_start(previewTopStrip_, Gtk::PACK_SHRINK);
    previewPane_.pack_start(preview_, Gtk::PACK_EXPAND_WIDGET);
    previewPane_.pack_start(removeSelectionButton_, Gtk::PACK_SHRINK);

    // The first flag lets a pane take part in resizing, the second lets it shrink below its
    // requested size. Extra window width therefore goes to the browser while the preview keeps its
    // own, and neither pane falls under its minimum.
    browserPreviewSplit_.pack1(browserView, true, false);
    browserPreviewSplit_.pack2(previewPane_, false, false);
    // The panes get their first sizes once the window has one.
    logSplit_.signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
        if (splitterPlaced_ || allocation.get_width() <= 1) {
            return;
        }
        splitterPlaced_ = true;
        browserPreviewSplit_.set_position(allocation.get_width() - PreviewPaneWidth);
        logSplit_.set_position(allocation.get_height() - BottomPanelHeight);
        // Idle callbacks run after GTK has laid the panes out at these positions.
        Glib::signal_idle().connect_once([this] { OnPanesPlaced(); });
    });
}

void MainWindow::BuildBottomPanel() {
    logLabel_.set_text("Debug:");
    logLabel_.set_halign(Gtk::ALIGN_START);
    logView_.set_editable(false);
    logView_.set_monospace(true);
    logScroller_.set_policy(Gtk::POLICY_ALWAYS, Gtk::POLICY_ALWAYS);
    logScroller_.set_shadow_type(Gtk::SHADOW_IN);
    logScroller_.set_hexpand(true);
    logScroller_.set_vexpand(true);
    logScroller_.add(logView_);

    listWaitNotice_.set_markup("<span foreground=\"red\" weight=\"bold\">" +
                               Glib::Markup::escape_text("Please wait while grabbing from list !!!").raw() +
                               "</span>");
    // Keeps the notice hidden when the constructor calls show_all_children; it appears only
    // through SetListLabelVisible.
    listWaitNotice_.set_no_show_all(true);
    grabFromListAction_.ShowOn(grabFromListButton_, GuardFunction());
    saveAction_.ShowOn(saveButton_, GuardFunction());
    newPdfAction_.ShowOn(newPdfButton_, GuardFunction());
    closePdfAction_.ShowOn(closePdfButton_, GuardFunction());
    commandButtons_.set_spacing(4);
    for (Gtk::Button* button : {&grabFromListButton_, &saveButton_, &newPdfButton_, &closePdfButton_}) {
        commandButtons_.pack_start(*button, Gtk::PACK_SHRINK);
    }
    commandColumn_.pack_start(listWaitNotice_, Gtk::PACK_SHRINK);
    commandColumn_.pack_end(commandButtons_, Gtk::PACK_SHRINK);

    bottomPanel_.set_column_spacing(6);
    bottomPanel_.set_border_width(4);
    bottomPanel_.attach(logLabel_, 0, 0, 1, 1);
    bottomPanel_.attach(logScroller_, 0, 1, 1, 1);
    // The command column spans both rows, beside the label and the log. Only the log scroller
    // expands, so it takes the spare width and the buttons stay at the right edge.
    bottomPanel_.attach(commandColumn_, 1, 0, 1, 2);
    bottomPanel_.set_size_request(-1, 60);

    logSplit_.pack1(browserPreviewSplit_, true, false);
    // The lower pane does not grow with the window. Its height request of 60 is the least the user
    // can drag it to, below the 87 it is first given.
    logSplit_.pack2(bottomPanel_, false, false);
}

// All events are gathered in one struct and handed over together, which is also how the destructor
// takes them away. The completion handler passes url on by reference, which relies on Guarded
// running its argument before it returns.
void MainWindow::ConnectBrowser() {
    BrowserEvents events;
    events.DownloadBegin = [this] { Guarded([this] { OnDownloadBegin(); }); };
    events.DownloadComplete = [this] { Guarded([this] { OnDownloadComplete(); }); };
    events.DocumentComplete = [this](const std::string& url) {
        Guarded([this, &url] { OnDocumentComplete(url); });
    };
    events.PageCommandChosen = [this](PageCommand command) {
        Guarded([this, command] { OnPageCommandChosen(command); });
    };
    services_.Browser.SetEvents(std::move(events));
}

// The line break goes in front of every line but the first, so the text never ends in an empty
// line: "a" and then "b" give "a", a break, "b". Scrolling uses a mark because it stays valid
// while the view is still working out line heights; it is deleted at once so that marks do not
// pile up, one per line.
void MainWindow::LogPanelAppend(const std::string& line) {
    const auto buffer = logView_.get_buffer();
    buffer->insert(buffer->end(), buffer->size() == 0 ? line : "\n" + line);
    const auto end = buffer->create_mark(buffer->end());
    logView_.scroll_to(end);
    buffer->delete_mark(end);
}

std::string MainWindow::LogPanelText() const { return logView_.get_buffer()->get_text(); }

std::string MainWindow::StatusBarText() const { return VersionText; }

void MainWindow::SetApplicationHooks(ApplicationHooks hooks) { applicationHooks_ = std::move(hooks); }

// The handlers are copied from the stored member, as the parameter has been moved from by then.
// Calling this again also replaces a handler set through SetGrabFromListAction, but leaves the
// caption that came with it.
void MainWindow::SetOutputHooks(OutputHooks hooks) {
    outputHooks_ = std::move(hooks);
    saveAction_.SetHandler(outputHooks_.Save);
    newPdfAction_.SetHandler(outputHooks_.NewPdf);
    closePdfAction_.SetHandler(outputHooks_.ClosePdf);
    grabFromListAction_.SetHandler(outputHooks_.GrabFromList);
}

std::optional<PixelRect> MainWindow::CurrentSelection() const {
    if (!preview_.HasSelection()) {
        return std::nullopt;
    }
    return preview_.Selection();
}

// The open-document half of the rule comes from the last ShowSessionState, so after a document is
// opened or closed the new state must be shown before this is called.
void MainWindow::ApplyAvailabilityRule(bool pdfChosen) { commands_.ApplyRule(pdfChosen, session_.PdfOpen); }

// The comparison is made before session_ is overwritten, as afterwards there would be no
// difference to find. A change of PdfOpen alone is just stored, for ApplyAvailabilityRule to use;
// the controls below change only when a list starts or ends.
void MainWindow::ShowSessionState(const SessionState& state) {
    const bool listChanged = state.ListRunning != session_.ListRunning;
    session_ = state;
    if (!listChanged) {
        return;
    }
    commands_.ListRunning(state.ListRunning);
    // The list drives the browser and writes into the open document: the user's own
    // navigation and the settings wait until it ends. Stop and "Grab now!" stay.
    const bool free = !state.ListRunning;
    for (Gtk::Widget* widget :
         std::initializer_list<Gtk::Widget*>{&settingsMenuItem_, &addressEntry_, &goButton_, &goBackButton_,
                                             &goForwardButton_, &reloadButton_, &goHomeButton_}) {
        widget->set_sensitive(free);
    }
    // The page commands end in a new capture, which would replace the preview under the running
    // list.
    services_.Browser.OfferPageCommands(free);
}

// The window as the output sees it.

const RasterImage& MainWindow::PreviewImage() const { return preview_.Image(); }

std::optional<PixelRect> MainWindow::PreviewSelection() const { return CurrentSelection(); }

// The pointer leads into the member itself, so it must not be kept across SetPreviewText or a new
// capture. Null means the page has no text.
const PageText* MainWindow::PreviewText() const { return previewText_ ? &*previewText_ : nullptr; }

void MainWindow::SetPreviewText(PageText text) { previewText_ = std::move(text); }

// The image may be cropped or stamped, so element boxes reported by the browser no longer fit it;
// clearing the flag makes OnSelectThisElementClicked capture anew. The selection belonged to the
// old picture and goes with it. The page text is left alone, so a caller whose change moves the
// pixels must also call SetPreviewText.
void MainWindow::SetPreviewImage(RasterImage image) {
    previewHoldsCapture_ = false;
    preview_.RemoveSelection();
    preview_.SetImage(std::move(image));
}

std::string MainWindow::AddressText() const { return addressEntry_.get_text(); }

void MainWindow::SetAddressText(const std::string& text) { addressEntry_.set_text(text); }

std::string MainWindow::PageTitle() const { return services_.Browser.LocationName(); }

// Loads one address of a list and captures it, turning every standard exception from the load or
// the capture into a ListPage instead of throwing. Stopped wins over NotLoaded; a page that loaded
// becomes Captured, AsItStands or NotCaptured. It blocks until the loader returns, while the
// window's handlers may still run, which is why they test listLoading_.
ListPage MainWindow::LoadAndCapture(const std::string& address, std::chrono::seconds limit,
                                    const std::function<bool()>& stopRequested) {
    using Result = ListPage::Result;
    // A page still loading at the limit is captured as it stands, and that capture gets
    // a moment more; its preload pass, which it can do without, gets none.
    constexpr auto CaptureGrace = std::chrono::seconds(2);
    const auto started = WaitBound::Clock::now();
    // Both bounds count from the same start. With a limit of 30 seconds the loader and the preload
    // pass have until second 30, and every wait on the page ends by second 32.
    SetPageBounds(WaitBound(started + limit + CaptureGrace), WaitBound(started + limit));
    navigation_.StopTimeout();
    flags_.HeaderPending = true;
    // Cleared so that its value after the capture speaks of this address and not of the page
    // before it.
    flags_.PageReady = false;
    ListPage page;
    LoadOutcome loaded;
    // While this is set, OnDocumentComplete and OnDownloadTimeout leave the page alone and "Grab
    // now!" only tells the loader to finish. It has to cover the load and no more: the catch below
    // turns a failure into an outcome, so that the flag is cleared before the capture starts.
    listLoading_ = true;
    try {
        loaded =
            services_.Browser.LoadAddress(address, LoadLimits{std::chrono::seconds(0), limit}, stopRequested);
    } catch (const std::exception& error) {
        loaded = LoadOutcome{LoadOutcome::Kind::Failed, error.what()};
    }
    listLoading_ = false;
    // The stop is asked about even after a complete load, so a request that arrives at the last
    // moment still prevents the capture. It is asked again for the result, because stopping the
    // browser may take time in which the user stops the list.
    if (stopRequested() || loaded.Result == LoadOutcome::Kind::Failed) {
        // Nothing of this address is captured: the browser and the loading display stop.
        SilentCall([this] { services_.Browser.Stop(); }, "the list has its outcome already");
        navigation_.StopTimeout();
        navigation_.ResetLoadingDisplay();
        page = stopRequested() ? ListPage{Result::Stopped, {}} : ListPage{Result::NotLoaded, loaded.Reason};
    } else {
        previewHoldsCapture_ = false;
        try {
            // Calls the controller directly and not RunCapture, which would log the failure and
            // rethrow it; here the failure becomes the reason in the result.
            capture_.DocumentComplete(services_.Browser.ShownURL());
            previewHoldsCapture_ = flags_.PageReady;
            // Without an exception, PageReady tells a real capture from a blank page. Any load
            // that was neither complete nor failed counts as AsItStands and carries the loader's
            // reason along.
            page = flags_.PageReady
                       ? ListPage{loaded.Result == LoadOutcome::Kind::Complete ? Result::Captured
                                                                               : Result::AsItStands,
                                  loaded.Reason}
                       : ListPage{Result::NotCaptured, "the page is blank"};
        } catch (const std::exception& error) {
            page = ListPage{Result::NotCaptured, error.what()};
        }
    }
    if (page.Outcome == Result::NotLoaded || page.Outcome == Result::NotCaptured) {
        // A page that stopped answering would leave every later address unanswered.
        services_.Browser.RecoverIfUnresponsive();
    }
    // Lifts the bounds again. Left in place they would soon lie in the past and cut short the
    // waits on the next page the user opens.
    SetPageBounds({}, {});
    return page;
}

void MainWindow::SetPageBounds(const WaitBound& wholePage, const WaitBound& preload) {
    services_.Browser.SetWaitBound(wholePage);
    preloadBound_ = preload.Within(wholePage);
}

void MainWindow::Report(OutputEvent event) { commands_.OutputReported(event); }

bool MainWindow::SaveEnabled() const { return commands_.SaveEnabled(); }

void MainWindow::SetGrabFromListAction(const std::string& caption, std::function<void()> handler) {
    grabFromListAction_.SetCaption(caption);
    grabFromListAction_.SetHandler(std::move(handler));
}

void MainWindow::SetListLabelVisible(bool visible) { listWaitNotice_.set_visible(visible); }

void MainWindow::OnGoClicked() { navigation_.Go(); }

void MainWindow::OnAddressEntryClicked() { navigation_.AddressClicked(); }

void MainWindow::OnAddressEntryLeft() { navigation_.AddressLeft(); }

void MainWindow::OnGoBackClicked() { navigation_.GoBack(); }

void MainWindow::OnGoForwardClicked() { navigation_.GoForward(); }

// The hook is empty until SetOutputHooks has run, and calling an empty std::function throws, hence
// the test.
void MainWindow::OnStopClicked() {
    // The stop request goes first: stopping may complete the page the list waits for.
    if (outputHooks_.BrowserStopped) {
        outputHooks_.BrowserStopped();
    }
    navigation_.StopLoading();
}

void MainWindow::OnReloadClicked() { navigation_.Reload(); }

void MainWindow::OnGoHomeClicked() { navigation_.GoHome(); }

// A new transfer can change the page, so the capture on show may no longer match it. The picture
// stays, but selecting an element will first capture again.
void MainWindow::OnDownloadBegin() {
    previewHoldsCapture_ = false;
    navigation_.DownloadBegin();
}

void MainWindow::OnDownloadComplete() { navigation_.DownloadComplete(); }

// Decides who captures a finished page: the list's loader, OnPanesPlaced later on, or RunCapture
// now. Only one address is kept for later, so if two pages complete before the panes are placed,
// just the second is captured.
void MainWindow::OnDocumentComplete(const std::string& url) {
    if (listLoading_) {
        return;  // the list captures its address once the loader says it can
    }
    if (!panesReady_) {
        // The view has not its width yet: a page laid out now would be captured narrow.
        captureWhenPlaced_ = url;
        return;
    }
    captureWhenPlaced_.reset();
    RunCapture(url);
}

void MainWindow::OnPanesPlaced() {
    // Set before the capture below, so a page that completes meanwhile is captured directly and
    // not stored with nobody left to pick it up. The exchange empties the stored address first, so
    // it cannot be captured twice.
    panesReady_ = true;
    if (const std::optional<std::string> url = std::exchange(captureWhenPlaced_, std::nullopt)) {
        Guarded([this, &url] { RunCapture(*url); });
    }
}

// The flag is cleared first and set only after the controller returns, so a capture that throws
// leaves it false. A blank page returns normally but gives nothing to select in, hence the test on
// the address. An Error is logged and passed on; other exceptions pass through unlogged.
void MainWindow::RunCapture(const std::string& url) {
    previewHoldsCapture_ = false;
    try {
        capture_.DocumentComplete(url);
        previewHoldsCapture_ = url != "about:blank";
    } catch (const Error& error) {
        // The message box goes when it is answered; the log keeps which page failed and why.
        LogPanelAppend(url + ": " + error.what());
        throw;
    }
}

void MainWindow::CaptureAgain() { RunCapture(services_.Browser.LocationURL()); }

void MainWindow::OnPageCommandChosen(PageCommand command) {
    switch (command) {
        case PageCommand::HideElement:
            OnHideFromCaptureClicked();
            break;
        case PageCommand::SelectElement:
            OnSelectThisElementClicked();
            break;
        case PageCommand::ShowHiddenElements:
            OnShowHiddenElementsClicked();
            break;
    }
}

// The preview is a picture of the page and does not follow changes to it, so hiding an element,
// like showing the hidden ones again, needs a fresh capture to become visible there.
void MainWindow::OnHideFromCaptureClicked() {
    services_.Browser.HideChosenElement();
    CaptureAgain();
}

void MainWindow::OnShowHiddenElementsClicked() {
    services_.Browser.ShowHiddenElements();
    CaptureAgain();
}

void MainWindow::OnSelectThisElementClicked() {
    // The box is in the coordinates of the page's own capture; a preview cropped or
    // stamped since, or from before the page loaded, is captured anew first.
    if (!previewHoldsCapture_) {
        CaptureAgain();
    }
    // Tested again because CaptureAgain can return without an exception and still leave no
    // capture, as it does for about:blank.
    if (!previewHoldsCapture_) {
        throw Error("This page has no capture", ErrorKind::WrongState);
    }
    const RasterImage& picture = preview_.Image();
    // The capture's size goes along so that the browser can answer in terms of this picture; no
    // box means the element has no place in it.
    const std::optional<PixelRect> box =
        services_.Browser.ChosenElementBox(PixelPoint{picture.Width(), picture.Height()});
    if (!box) {
        throw Error("The element is not part of the capture", ErrorKind::WrongState);
    }
    preview_.Select(box->X1, box->Y1, box->X2, box->Y2);
}

void MainWindow::OnProgressTimer() { navigation_.ProgressTick(); }

void MainWindow::OnDownloadTimeout() {
    // Switched off before anything else, which makes the timer fire once per start even when the
    // capture below throws or takes long.
    downloadTimer_.SetEnabled(false);
    // A list's address has its own bound in the loader, of the same length; this timer,
    // started by a transfer, would race it and take the page "when asked".
    if (listLoading_) {
        return;
    }
    OnGrabNowClicked();
}

// Serves the button, a click on the status caption and the download timeout. Outside a list it
// captures whatever the browser shows, whether or not loading has finished.
void MainWindow::OnGrabNowClicked() {
    if (listLoading_) {
        // The list's address is taken as it stands; the list then captures and saves it.
        services_.Browser.TakePageAsItStands();
        return;
    }
    // What is on show, under its own address: an address still waiting for its first
    // bytes shows the page before it.
    const std::string shown = services_.Browser.ShownURL();
    if (shown.empty()) {
        throw Error("No page is shown yet, so there is nothing to capture", ErrorKind::WrongState);
    }
    RunCapture(shown);
}

void MainWindow::OnRemoveSelectionClicked() { preview_.RemoveSelection(); }

// Closing from code raises the same delete event as the window manager's close button, so the
// question and the saving stay in on_delete_event for both ways out.
void MainWindow::OnExitClicked() { close(); }

// The menu item is insensitive during a list, but this handler is public and can be called without
// it, so the state is tested here too.
void MainWindow::OnSettingsClicked() {
    // The settings may close the document the list writes into.
    if (session_.ListRunning) {
        return;
    }
    if (applicationHooks_.ShowSettings) {
        applicationHooks_.ShowSettings();
    }
}

void MainWindow::OnAboutClicked() {
    if (applicationHooks_.ShowAbout) {
        applicationHooks_.ShowAbout(StatusBarText());
    }
}

bool MainWindow::ConfirmClose() { return services_.UserPrompts.AskYesNo("Do you really want to exit ?"); }

// The settings are written first, and if that throws, the PDF step is skipped and mayClose keeps
// its initial false. With no ClosePdfAtExit hook set, nothing stands against closing.
bool MainWindow::OnClose() {
    // A failure to write the settings keeps the window open, with the error shown.
    // So does an open PDF document that cannot be written and that the user keeps.
    bool mayClose = false;
    GuardedCall(services_.UserPrompts, [this, &mayClose] {
        if (applicationHooks_.SaveSettings) {
            applicationHooks_.SaveSettings();
        }
        mayClose = !outputHooks_.ClosePdfAtExit || outputHooks_.ClosePdfAtExit();
    });
    return mayClose;
}

bool MainWindow::on_delete_event(GdkEventAny*) {
    bool closing = false;
    // A "No" to the question ends the expression, so neither settings nor document are touched. If
    // anything throws, closing stays false and the window remains.
    Guarded([this, &closing] { closing = ConfirmClose() && OnClose(); });
    // false lets GTK go on: the window is hidden and the main loop ends.
    return !closing;
}

bool MainWindow::on_key_press_event(GdkEventKey* event) {
    // The key is lowered first so that Ctrl+L also works with Caps Lock or Shift. The -1 selects
    // to the end of the text, ready to be typed over.
    if ((event->state & GDK_CONTROL_MASK) != 0 && gdk_keyval_to_lower(event->keyval) == GDK_KEY_l) {
        addressEntry_.grab_focus();
        addressEntry_.select_region(0, -1);
        return true;
    }
    // Commands go before the focused control, as accelerators do; a disabled
    // command swallows its shortcut and does nothing.
    for (Action* action :
         {&saveAction_, &newPdfAction_, &closePdfAction_, &grabFromListAction_, &copyImageAction_}) {
        if (action->Matches(*event)) {
            Guarded([action] { action->Execute(); });
            return true;
        }
    }
    // Only keys that no command claimed get here; the base class passes them to the focused
    // widget, so typing in the address entry depends on this call.
    return Gtk::Window::on_key_press_event(event);
}

// The preview's image is used by reference and a second picture is made only for a crop. The
// command's shortcut is Ctrl+Shift+C, which leaves plain Ctrl+C to the text controls.
void MainWindow::OnCopyImageClicked() {
    const RasterImage& image = preview_.Image();
    std::optional<RasterImage> part;
    if (preview_.HasSelection()) {
        const auto selection = preview_.Selection();
        part = CroppedToSelection(image, selection);
    }
    // No crop when nothing is selected, or when the selection is the whole image.
    PutImageOnClipboard(part ? *part : image);
}

}  // namespace quoralt
