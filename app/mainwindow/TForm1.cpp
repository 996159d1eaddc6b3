/*
 * Builds the main window and routes its events. The constructor makes the widgets, packs them,
 * connects the browser and starts the first navigation, in that order. From then on the handlers
 * are thin: loading goes to Navigation, captures go to Capture through RunCapture, and work of
 * other parts is reached through hooks that may be left empty. Bound to GTK, the timers or the
 * browser, handlers run inside Guarded, so a failure ends in the error box. Closing asks, then
 * saves; the destructor cuts the browser and timers off before it finishes an open PDF.
 */
#include "app/mainwindow/TForm1.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/markup.h>

#include <algorithm>
#include <utility>

namespace quoralt {

namespace {

constexpr int ClientWidth = 723;
constexpr int ClientHeight = 526;
constexpr int MinimumWidth = 650;
constexpr int MinimumHeight = 450;
constexpr int PreviewPaneWidth = 287;
constexpr int BottomPanelHeight = 87;
constexpr int MinimumPaneWidth = 100;

constexpr Shortcut Ctrl(guint key) {
    return Shortcut{key, GDK_CONTROL_MASK};
}

}  // namespace

// Members are set up in the order the header declares them, not the order written here. services_
// comes last there, so services is still whole when the timers and controllers are made from it.
// The timer callbacks capture this and reach services_ when they tick, which is late enough
// because both timers start switched off.
TForm1::TForm1(Services services)
    : ActionSave("&Save", Ctrl(GDK_KEY_s), {}),
      ActionNewPDF("Create &new PDF", Ctrl(GDK_KEY_n), {}),
      ActionClosePDF("&Close PDF", Shortcut{}, {}),
      ActionGrabFromList("&Grab from list", Ctrl(GDK_KEY_g), {}),
      Commands(ActionSave, ActionNewPDF, ActionClosePDF, ActionGrabFromList),
      Timer1(services.Clock, 100, [this] { Guarded([this] { Timer1Timer(); }); }),
      Timer2(services.Clock, 1000, [this] { Guarded([this] { Timer2Timer(); }); }),
      Navigation({services.Browser, Flags, Commands, services.Settings, Edit1, Label5, ProgressBar1, Timer1, Timer2}),
      Capture({services.Browser, Flags, Commands, services.Settings, Navigation, Preview, Edit1}),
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
    XPStatusBar1.push(VersionText);

    Layout.pack_start(MainMenu1, Gtk::PACK_SHRINK);
    Layout.pack_start(CoolBar1, Gtk::PACK_SHRINK);
    Layout.pack_start(Splitter2, Gtk::PACK_EXPAND_WIDGET);
    Layout.pack_start(XPStatusBar1, Gtk::PACK_SHRINK);
    add(Layout);
    // Passes over Label5 and Label18, which are marked no-show-all and wait until something shows
    // them.
    show_all_children();

    // Save is the widest of the four command buttons.
    int widest = 0;
    for (Gtk::Button* other : {&XPBitBtnGrabFromList, &XPBitBtnNewPDF, &XPBitBtnClosePDF}) {
        int minimum = 0;
        int natural = 0;
        other->get_preferred_width(minimum, natural);
        widest = std::max(widest, natural);
    }
    // The width asked for is the widest natural width of the others plus 16: with 90, 120 and 110
    // it is 136. The height of -1 leaves that to GTK.
    XPBitBtnSave.set_size_request(widest + 16, -1);

    Commands.WindowCreated();
    // GTK wants a widget to be able to be the default before it is made so. With Edit1 set to
    // activate the default, Enter in the address field presses Button1.
    Button1.set_can_default(true);
    set_default(Button1);
    set_focus(Edit1);
    // The handlers go in before FormCreate navigates, so the events of that first load find them.
    ConnectBrowser();
    FormCreate();
}

TForm1::~TForm1() {
    // The browser is not owned here and its handlers capture this, so they are taken away before
    // anything is torn down.
    services_.Browser.SetEvents({});
    // The child widgets are members and go before the window itself: let the
    // window forget them first.
    unset_default();
    unset_focus();
    remove();
    // No tick may call into the window from here on, also not while the PDF is being finished
    // below.
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    if (FinishOpenPdf) {
        // The program is ending: an open document is written without a word.
        SilentCall(FinishOpenPdf);
    }
}

void TForm1::FormCreate() {
    // Takes the path of the Go button, with the address BuildCoolBar put in Edit1; a Guarded call
    // would show the error box instead.
    SilentCall([this] { Button1Click(); });
}

void TForm1::Guarded(const std::function<void()>& handler) {
    GuardedCall(services_.UserPrompts, handler);
}

Action::Guard TForm1::GuardFunction() {
    return [this](const std::function<void()>& handler) { Guarded(handler); };
}

void TForm1::BuildMenus() {
    const auto item = [](Gtk::MenuItem& menuItem, const char* caption) {
        menuItem.set_use_underline(true);
        menuItem.set_label(caption);
    };
    item(File1, "_File");
    item(Exit1, "_Exit");
    item(Configuration1, "_Configuration");
    item(N4, "_Settings");
    item(About1, "_About");
    item(AboutQuoralt1, "About Quoralt");

    ActionNewPDF.ShowOn(CreatenewPDF1, GuardFunction());
    ActionClosePDF.ShowOn(ClosePDF1, GuardFunction());
    ActionSave.ShowOn(Savepage1, GuardFunction(), "Save current page");
    ActionGrabFromList.ShowOn(Grabfromlist1, GuardFunction());
    // The separators have a different type, so the casts bring the list to one pointer type; the
    // loop could not deduce it otherwise. Entries appear in this order.
    for (Gtk::MenuItem* entry : {static_cast<Gtk::MenuItem*>(&CreatenewPDF1), &ClosePDF1,
                                 static_cast<Gtk::MenuItem*>(&N1), &Savepage1, static_cast<Gtk::MenuItem*>(&N2),
                                 &Grabfromlist1, static_cast<Gtk::MenuItem*>(&N3), &Exit1}) {
        FileMenu.append(*entry);
    }
    ConfigurationMenu.append(N4);
    AboutMenu.append(AboutQuoralt1);
    File1.set_submenu(FileMenu);
    Configuration1.set_submenu(ConfigurationMenu);
    About1.set_submenu(AboutMenu);
    MainMenu1.append(File1);
    MainMenu1.append(Configuration1);
    MainMenu1.append(About1);

    Exit1.signal_activate().connect([this] { Guarded([this] { Exit1Click(); }); });
    N4.signal_activate().connect([this] { Guarded([this] { N4Click(); }); });
    AboutQuoralt1.signal_activate().connect([this] { Guarded([this] { AboutQuoralt1Click(); }); });
}

void TForm1::BuildCoolBar() {
    const auto tool = [this](Gtk::ToolButton& button, const char* icon, const char* hint, void (TForm1::*handler)()) {
        button.set_icon_name(icon);
        button.set_label(hint);
        button.set_tooltip_text(hint);
        button.signal_clicked().connect([this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    tool(ToolButton3, "go-previous", "Go back", &TForm1::ToolButton3Click);
    tool(ToolButton2, "go-next", "Go forward", &TForm1::ToolButton2Click);
    tool(ToolButton4, "process-stop", "Stop", &TForm1::ToolButton4Click);
    tool(ToolButton1, "view-refresh", "Reload", &TForm1::ToolButton1Click);
    tool(ToolButton5, "go-home", "Go home", &TForm1::ToolButton5Click);
    XPToolBar1.set_toolbar_style(Gtk::TOOLBAR_ICONS);
    XPToolBar1.set_icon_size(Gtk::ICON_SIZE_LARGE_TOOLBAR);  // 24 x 24
    XPToolBar1.set_show_arrow(false);
    for (Gtk::ToolItem* entry :
         {static_cast<Gtk::ToolItem*>(&ToolButton3), static_cast<Gtk::ToolItem*>(&ToolButton2),
          static_cast<Gtk::ToolItem*>(&ToolSeparator1), static_cast<Gtk::ToolItem*>(&ToolButton4),
          static_cast<Gtk::ToolItem*>(&ToolButton1), static_cast<Gtk::ToolItem*>(&ToolSeparator2),
          static_cast<Gtk::ToolItem*>(&ToolButton5)}) {
        XPToolBar1.append(*entry);
    }

    AddressBandText.set_text("Address ");
    Button1.set_label("Go");
    Button3.set_label("Grab now!");
    Edit1.set_text(services_.InitialAddress);
    Edit1.set_hexpand(true);
    Edit1.set_activates_default(true);
    Edit1.add_events(Gdk::BUTTON_RELEASE_MASK | Gdk::FOCUS_CHANGE_MASK);
    // Before the entry's own handler, which ends the emission.
    Edit1.signal_button_release_event().connect([this](GdkEventButton*) {
        Guarded([this] { Edit1Click(); });
        // false passes the event on to the entry's own handling; true would swallow it.
        return false;
    });
    Edit1.signal_focus_out_event().connect([this](GdkEventFocus*) {
        Guarded([this] { Edit1Exit(); });
        return false;
    });
    Button1.signal_clicked().connect([this] { Guarded([this] { Button1Click(); }); });
    // Shares the handler of the caption link, but works in whatever look the caption has.
    Button3.signal_clicked().connect([this] { Guarded([this] { Label5Click(); }); });

    AddressBand.set_spacing(4);
    AddressBand.set_border_width(4);
    AddressBand.pack_start(AddressBandText, Gtk::PACK_SHRINK);
    AddressBand.pack_start(Edit1, Gtk::PACK_EXPAND_WIDGET);
    AddressBand.pack_start(Button1, Gtk::PACK_SHRINK);
    AddressBand.pack_start(Button3, Gtk::PACK_SHRINK);
    CoolBar1.pack_start(XPToolBar1, Gtk::PACK_SHRINK);
    CoolBar1.pack_start(AddressBand, Gtk::PACK_EXPAND_WIDGET);
}

void TForm1::BuildWorkArea() {
    Gtk::Widget& browserView = services_.Browser.Widget();
    browserView.set_size_request(MinimumPaneWidth, -1);

    Label5.set_halign(Gtk::ALIGN_FILL);
    Label5.SetClickHandler([this] { Guarded([this] { Label5Click(); }); });
    ProgressBar1.set_valign(Gtk::ALIGN_CENTER);
    Label6.set_text("Image preview :");
    Label6.set_halign(Gtk::ALIGN_START);
    PreviewTopStrip.set_size_request(-1, 48);
    PreviewTopStrip.set_spacing(2);
    PreviewTopStrip.set_border_width(2);
    PreviewTopStrip.pack_start(Label5, Gtk::PACK_SHRINK);
    PreviewTopStrip.pack_start(ProgressBar1, Gtk::PACK_SHRINK);
    PreviewTopStrip.pack_end(Label6, Gtk::PACK_SHRINK);

    XPBitBtn4.set_label("Remove selection");
    XPBitBtn4.set_size_request(-1, 26);
    XPBitBtn4.signal_clicked().connect([this] { Guarded([this] { XPBitBtn4Click(); }); });

    PreviewPane.set_size_request(MinimumPaneWidth, -1);
    PreviewPane.pack_start(PreviewTopStrip, Gtk::PACK_SHRINK);
    PreviewPane.pack_start(Preview, Gtk::PACK_EXPAND_WIDGET);
    PreviewPane.pack_start(XPBitBtn4, Gtk::PACK_SHRINK);

    // The first flag gives extra width to the browser while the preview pane keeps its own; the
    // second keeps either pane from shrinking below the minimum it requests.
    Panel5.pack1(browserView, true, false);
    Panel5.pack2(PreviewPane, false, false);
    // The panes get their first sizes once the window has one.
    Splitter2.signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
        // Waits for a real size: a width of 1 or less would give a negative position.
        if (splitterPlaced_ || allocation.get_width() <= 1) {
            return;
        }
        // Done once, so a later resize does not undo where the user dragged the dividers. A width
        // of 723 puts the inner divider at 723 - 287 = 436; a height of 440 puts the outer one at
        // 440 - 87 = 353.
        splitterPlaced_ = true;
        Panel5.set_position(allocation.get_width() - PreviewPaneWidth);
        Splitter2.set_position(allocation.get_height() - BottomPanelHeight);
    });
}

void TForm1::BuildBottomPanel() {
    Label4.set_text("Debug:");
    Label4.set_halign(Gtk::ALIGN_START);
    Memo1.set_editable(false);
    Memo1.set_monospace(true);
    LogPanel.set_policy(Gtk::POLICY_ALWAYS, Gtk::POLICY_ALWAYS);
    LogPanel.set_shadow_type(Gtk::SHADOW_IN);
    LogPanel.set_hexpand(true);
    LogPanel.set_vexpand(true);
    LogPanel.add(Memo1);

    Label18.set_markup("<span foreground=\"red\" weight=\"bold\">" +
                       Glib::Markup::escape_text("Please wait while grabbing from list !!!").raw() + "</span>");
    Label18.set_no_show_all(true);
    ActionGrabFromList.ShowOn(XPBitBtnGrabFromList, GuardFunction());
    ActionSave.ShowOn(XPBitBtnSave, GuardFunction());
    ActionNewPDF.ShowOn(XPBitBtnNewPDF, GuardFunction());
    ActionClosePDF.ShowOn(XPBitBtnClosePDF, GuardFunction());
    CommandButtons.set_spacing(4);
    for (Gtk::Button* button : {&XPBitBtnGrabFromList, &XPBitBtnSave, &XPBitBtnNewPDF, &XPBitBtnClosePDF}) {
        CommandButtons.pack_start(*button, Gtk::PACK_SHRINK);
    }
    CommandColumn.pack_start(Label18, Gtk::PACK_SHRINK);
    CommandColumn.pack_end(CommandButtons, Gtk::PACK_SHRINK);

    Panel1.set_column_spacing(6);
    Panel1.set_border_width(4);
    Panel1.attach(Label4, 0, 0, 1, 1);
    Panel1.attach(LogPanel, 0, 1, 1, 1);
    Panel1.attach(CommandColumn, 1, 0, 1, 2);
    Panel1.set_size_request(-1, 60);

    Splitter2.pack1(Panel5, true, false);
    Splitter2.pack2(Panel1, false, false);
}

void TForm1::ConnectBrowser() {
    BrowserEvents events;
    events.DownloadBegin = [this] { Guarded([this] { WebBrowser1DownloadBegin(); }); };
    events.DownloadComplete = [this] { Guarded([this] { WebBrowser1DownloadComplete(); }); };
    events.DocumentComplete = [this](const std::string& url) {
        // Taking url by reference is fine because Guarded runs the handler before it returns.
        Guarded([this, &url] { WebBrowser1DocumentComplete(url); });
    };
    services_.Browser.SetEvents(std::move(events));
}

void TForm1::LogPanelAppend(const std::string& line) {
    const auto buffer = Memo1.get_buffer();
    // The line break goes before the line, not after it, so the first line stands bare and no
    // break trails at the end of the log.
    buffer->insert(buffer->end(), buffer->size() == 0 ? line : "\n" + line);
    const auto end = buffer->create_mark(buffer->end());
    // Scrolling to a mark works even when the view has not yet measured the new text, which an
    // iterator does not promise. The mark is deleted afterwards so that they do not pile up.
    Memo1.scroll_to(end);
    buffer->delete_mark(end);
}

std::string TForm1::LogPanelText() const {
    return Memo1.get_buffer()->get_text();
}

void TForm1::Button1Click() {
    Navigation.Go();
}

void TForm1::Edit1Click() {
    Navigation.AddressClicked();
}

void TForm1::Edit1Exit() {
    Navigation.AddressLeft();
}

void TForm1::ToolButton3Click() {
    Navigation.GoBack();
}

void TForm1::ToolButton2Click() {
    Navigation.GoForward();
}

void TForm1::ToolButton4Click() {
    Navigation.StopLoading();
}

void TForm1::ToolButton1Click() {
    Navigation.Reload();
}

void TForm1::ToolButton5Click() {
    Navigation.GoHome();
}

void TForm1::WebBrowser1DownloadBegin() {
    Navigation.DownloadBegin();
    if (DownloadBegan) {
        DownloadBegan();
    }
}

void TForm1::WebBrowser1DownloadComplete() {
    Navigation.DownloadComplete();
}

void TForm1::WebBrowser1DocumentComplete(const std::string& url) {
    RunCapture(url);
}

// The ways to a capture meet here: a completed document, the Timer2 tick and a click on the
// caption or Button3. On failure CaptureFailed runs first and the same exception then goes on to
// the caller, so the blank page check is passed over.
void TForm1::RunCapture(const std::string& url) {
    try {
        Capture.DocumentComplete(url);
    } catch (...) {
        if (CaptureFailed) {
            CaptureFailed();
        }
        throw;
    }
    if (url == "about:blank" && CaptureSkippedBlankPage) {
        CaptureSkippedBlankPage();
    }
}

void TForm1::Timer1Timer() {
    Navigation.ProgressTick();
}

void TForm1::Timer2Timer() {
    // Timers repeat, so this one is switched off before the capture: it fires once per start, even
    // when the capture throws.
    Timer2.SetEnabled(false);
    Label5Click();
}

void TForm1::Label5Click() {
    RunCapture(Edit1.get_text());
}

void TForm1::XPBitBtn4Click() {
    Preview.RemoveSelection();
}

void TForm1::Exit1Click() {
    // close() sends a delete event, so the question and the saving in on_delete_event still
    // happen.
    close();
}

void TForm1::N4Click() {
    if (ShowSettings) {
        ShowSettings();
    }
}

void TForm1::AboutQuoralt1Click() {
    if (ShowAbout) {
        ShowAbout(StatusBarText());
    }
}

bool TForm1::FormCloseQuery() {
    return services_.UserPrompts.AskYesNo("Do you really want to exit ?");
}

bool TForm1::FormClose() {
    // A failure to write the settings keeps the window open, with the error shown.
    return GuardedCall(services_.UserPrompts, [this] {
        if (SaveSettings) {
            SaveSettings();
        }
    });
}

bool TForm1::on_delete_event(GdkEventAny*) {
    // Starts as false, so a failure in the question itself keeps the window open. Answering no
    // skips FormClose, and the settings are not written.
    bool closing = false;
    Guarded([this, &closing] { closing = FormCloseQuery() && FormClose(); });
    // false lets GTK go on: the window is hidden and the main loop ends.
    return !closing;
}

bool TForm1::on_key_press_event(GdkEventKey* event) {
    // Lowering the key value lets Ctrl+L work with Caps Lock on as well; the text is selected to
    // its end (-1), ready to be typed over.
    if ((event->state & GDK_CONTROL_MASK) != 0 && gdk_keyval_to_lower(event->keyval) == GDK_KEY_l) {
        Edit1.grab_focus();
        Edit1.select_region(0, -1);
        return true;
    }
    // Commands go before the focused control, as accelerators do; a disabled
    // command swallows its shortcut and does nothing.
    for (Action* action : {&ActionSave, &ActionNewPDF, &ActionClosePDF, &ActionGrabFromList}) {
        if (action->Matches(*event)) {
            Guarded([action] { action->Execute(); });
            return true;
        }
    }
    // Whatever no command claims goes to GTK, which serves mnemonics and the focused control.
    return Gtk::Window::on_key_press_event(event);
}

}  // namespace quoralt
