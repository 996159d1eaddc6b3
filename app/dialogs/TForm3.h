#pragma once

#include <gtkmm.h>

#include <optional>

#include "app/settings/Settings.h"
#include "controls/colorbox/ColorBox.h"
#include "controls/prompts/Prompts.h"
#include "app/dialogs/FontPickerStandIn.h"

namespace quoralt {

// The preview's selection in image pixels: the two corners.
struct SelectionCorners {
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
};

// What the settings dialog needs from the main window.
class SettingsDialogHost {
public:
    virtual ~SettingsDialogHost() = default;
    // The preview's selection; nullopt when there is none.
    virtual std::optional<SelectionCorners> CurrentSelection() = 0;
    virtual bool PdfOpen() = 0;
    // Closes the open PDF document (no log line) and clears PdfOpen.
    virtual void ClosePdfForSettings() = 0;
    // Sets the four commands by the availability rule.
    virtual void ApplyAvailabilityRule() = 0;
};

// The settings dialog. Its controls hold the live settings: read the control
// you need when you need it (the helpers below read them as the program does).
class TForm3 : public Gtk::Dialog, public SettingsControls {
public:
    TForm3(Prompts& prompts, SettingsDialogHost& host);

    // Menu "Configuration > Settings": the PDF question when a document is
    // open, then the dialog on its first page, then the availability rule.
    void N4Click();

    // Handlers, public so that the main window's tests can drive them.
    void Button4Click();  // "Get current"
    void Button5Click();  // "Browse"
    void FormClose();     // every close: OK or the close box

    // SettingsControls
    void Put(const Settings& values, SettingId id) override;
    Settings Take() const override;

    Gtk::Notebook PageControl1;
    Gtk::Box TabSheet1{Gtk::ORIENTATION_VERTICAL};
    Gtk::Box TabSheet2{Gtk::ORIENTATION_VERTICAL};
    Gtk::Box TabSheet3{Gtk::ORIENTATION_VERTICAL};
    Gtk::Button Button1;  // "&OK"

    // Selection settings
    Gtk::RadioButton rbManSelection;
    Gtk::RadioButton rbAutoSelect;
    Gtk::SpinButton SpinEdit1;  // SelX1
    Gtk::SpinButton SpinEdit2;  // SelY1
    Gtk::SpinButton SpinEdit3;  // SelX2
    Gtk::SpinButton SpinEdit4;  // SelY2
    Gtk::Button Button4;        // "Get current"
    Gtk::Label Label1;          // the tip

    // Output file settings
    Gtk::Entry ePath;  // read-only
    Gtk::Button Button5;  // "Browse"
    Gtk::RadioButton rbPDF;
    Gtk::RadioButton rbJPG;
    Gtk::RadioButton rbBMP;
    Gtk::RadioButton rbGIF;
    Gtk::RadioButton rbAutomatically;
    Gtk::RadioButton rbManually;

    // Advanced
    Gtk::Scale tbQuality;        // 1 to 100
    Gtk::ComboBoxText cbSize;    // index 0..4, -1 none chosen
    Gtk::Entry eHeader;
    FontPickerStandIn fFont;     // FontName()
    Gtk::ComboBoxText cbFontSize{true};
    ColorBox cbForeground;
    ColorBox cbBackground;
    Gtk::SpinButton SpinEdit5;   // download time-out, 0 to 65535

private:
    void BuildSelectionPage();
    void BuildOutputPage();
    void BuildAdvancedPage();

    Prompts& Prompts_;
    SettingsDialogHost& Host_;
    // Hidden members of the three choice groups: switching one on leaves no
    // visible member chosen.
    Gtk::RadioButton SelectionNone_;
    Gtk::RadioButton FormatNone_;
    Gtk::RadioButton NamingNone_;
};

// Reading the controls as the program reads its settings.
// A spin field's whole-number value; text that is not a whole number counts as 0.
int SpinEditValue(const Gtk::SpinButton& field);
// The track bar's position.
int TrackBarPosition(const Gtk::Scale& bar);
// The font size field's text.
std::string FontSizeText(const Gtk::ComboBoxText& field);

}  // namespace quoralt
