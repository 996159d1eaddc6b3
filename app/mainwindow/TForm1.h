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
#include <string>

#include "app/mainwindow/Action.h"
#include "app/mainwindow/CaptureController.h"
#include "app/mainwindow/CommandAvailability.h"
#include "app/mainwindow/MainWindowFlags.h"
#include "app/mainwindow/NavigationController.h"
#include "app/mainwindow/PageBrowser.h"
#include "app/mainwindow/StatusCaption.h"
#include "app/mainwindow/Timer.h"
#include "app/mainwindow/WindowSettings.h"
#include "controls/preview/PreviewView.h"
#include "controls/prompts/Prompts.h"

namespace quoralt {

// The main window: browser, preview, log panel and the four commands.
// Handlers carry the names of the control and event they serve. Called from
// code they pass failures on; bound to GTK they show them in the error box.
class TForm1 : public Gtk::Window {
public:
    static constexpr const char* VersionText = " Version 1.21 (a)";

    struct Services {
        Prompts& UserPrompts;
        TimerClock& Clock;
        PageBrowser& Browser;
        const WindowSettings& Settings;
        std::string InitialAddress;
    };

    // Builds the window and starts the navigation to the initial address;
    // a failure of that first navigation is dropped.
    explicit TForm1(Services services);
    ~TForm1() override;

    // Hooks filled by the parts that own the work.
    std::function<void()> SaveSettings;                      // every confirmed close; throws to keep the window open
    std::function<void()> ShowSettings;                      // Configuration > Settings
    std::function<void(const std::string& version)> ShowAbout;  // About > About Quoralt
    std::function<void()> FinishOpenPdf;                     // the window is destroyed
    std::function<void()> CaptureSkippedBlankPage;           // a completed "about:blank" captured nothing
    std::function<void()> CaptureFailed;                     // a capture on completion failed
    std::function<void()> DownloadBegan;                     // after the window handled a download begin

    // Part of the log panel: one line per completed operation.
    void LogPanelAppend(const std::string& line);
    std::string LogPanelText() const;
    std::string StatusBarText() const { return VersionText; }
    PageBrowser& Browser() { return services_.Browser; }
    Prompts& UserPrompts() { return services_.UserPrompts; }
    // Runs a handler as GTK callbacks run it: failures go to the error box.
    void Guarded(const std::function<void()>& handler);

    // Navigation and loading.
    void Button1Click();
    void Edit1Click();
    void Edit1Exit();
    void ToolButton3Click();
    void ToolButton2Click();
    void ToolButton4Click();
    void ToolButton1Click();
    void ToolButton5Click();
    void WebBrowser1DownloadBegin();
    void WebBrowser1DownloadComplete();
    void WebBrowser1DocumentComplete(const std::string& url);
    void Timer1Timer();
    void Timer2Timer();
    void Label5Click();
    void XPBitBtn4Click();
    // Menus.
    void Exit1Click();
    void N4Click();
    void AboutQuoralt1Click();
    // Closing: the question, then the settings written. Returns whether the window may close.
    bool FormCloseQuery();
    bool FormClose();

    MainWindowFlags Flags;

    Action ActionSave;
    Action ActionNewPDF;
    Action ActionClosePDF;
    Action ActionGrabFromList;
    CommandAvailability Commands;

    Timer Timer1;
    Timer Timer2;

    Gtk::Box Layout{Gtk::ORIENTATION_VERTICAL};
    Gtk::MenuBar MainMenu1;
    Gtk::MenuItem File1, CreatenewPDF1, ClosePDF1, Savepage1, Grabfromlist1, Exit1;
    Gtk::SeparatorMenuItem N1, N2, N3;
    Gtk::MenuItem Configuration1, N4, About1, AboutQuoralt1;
    Gtk::Menu FileMenu, ConfigurationMenu, AboutMenu;

    Gtk::Box CoolBar1{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Toolbar XPToolBar1;
    Gtk::ToolButton ToolButton3, ToolButton2, ToolButton4, ToolButton1, ToolButton5;
    Gtk::SeparatorToolItem ToolSeparator1, ToolSeparator2;
    Gtk::Box AddressBand{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Label AddressBandText;
    Gtk::Entry Edit1;
    Gtk::Button Button1;
    Gtk::Button Button3;

    Gtk::Paned Splitter2{Gtk::ORIENTATION_VERTICAL};
    Gtk::Paned Panel5{Gtk::ORIENTATION_HORIZONTAL};  // the two panes and Splitter1 between them
    Gtk::Box PreviewPane{Gtk::ORIENTATION_VERTICAL};
    Gtk::Box PreviewTopStrip{Gtk::ORIENTATION_VERTICAL};
    StatusCaption Label5;
    Gtk::ProgressBar ProgressBar1;
    Gtk::Label Label6;
    PreviewView Preview;
    Gtk::Button XPBitBtn4;

    Gtk::Grid Panel1;
    Gtk::Label Label4;
    Gtk::ScrolledWindow LogPanel;
    Gtk::TextView Memo1;
    Gtk::Box CommandColumn{Gtk::ORIENTATION_VERTICAL};
    Gtk::Label Label18;
    Gtk::Box CommandButtons{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Button XPBitBtnGrabFromList, XPBitBtnSave, XPBitBtnNewPDF, XPBitBtnClosePDF;

    Gtk::Statusbar XPStatusBar1;

    NavigationController Navigation;
    CaptureController Capture;

private:
    void BuildMenus();
    void BuildCoolBar();
    void BuildWorkArea();
    void BuildBottomPanel();
    void ConnectBrowser();
    void FormCreate();
    bool on_delete_event(GdkEventAny* event) override;
    bool on_key_press_event(GdkEventKey* event) override;
    Action::Guard GuardFunction();
    // The capture on completion, telling the hooks when it ended without a page.
    void RunCapture(const std::string& url);

    Services services_;
    bool splitterPlaced_ = false;
};

}  // namespace quoralt
