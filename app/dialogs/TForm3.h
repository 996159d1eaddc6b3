#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "app/settings/Settings.h"
#include "controls/colorbox/ColorBox.h"
#include "controls/fontpicker/scFontCombobox.h"
#include "controls/prompts/Prompts.h"

namespace quoralt {

// The preview's selection in image pixels: its two corners.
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

// The settings dialog "Settings". Its controls hold the live settings: read
// the control you need when you need it (the helpers at the end read them as
// the program does). There is no Cancel; OK and the close box close it.
//
// Start-up: create it, write "Verdana" to fFont, then LoadSettings(form3).
// Confirmed exit: SaveSettings(form3) inside GuardedCall; a failure keeps
// the main window open.
class TForm3 : public Gtk::Dialog, public SettingsControls {
public:
    TForm3(Prompts& prompts, SettingsDialogHost& host);
    ~TForm3() override;

    // The main window's "Configuration > Settings" (N4Click): the PDF question
    // while a document is open, then the dialog modally on its first page,
    // then the availability rule. Failures go to the caller's guard.
    void ShowSettings();

    // Handlers; public so that tests can drive them.
    void Button4Click();  // "Get current"
    void Button5Click();  // "Browse"
    void FormClose();     // every close: OK or the close box

    // SettingsControls
    void Put(const Settings& values, SettingId id) override;
    Settings Take() const override;

    Gtk::Notebook PageControl1;
    Gtk::Box TabSheet1{Gtk::ORIENTATION_VERTICAL};  // "Selection settings"
    Gtk::Box TabSheet2{Gtk::ORIENTATION_VERTICAL};  // "Outputfile settings"
    Gtk::Box TabSheet3{Gtk::ORIENTATION_VERTICAL};  // "Advanced"
    Gtk::Button Button1;                            // "&OK"

    // Selection settings
    Gtk::RadioButton rbManSelection;  // ManSelection
    Gtk::RadioButton rbAutoSelect;    // AutoSelect
    Gtk::SpinButton SpinEdit1;        // SelX1
    Gtk::SpinButton SpinEdit2;        // SelY1
    Gtk::SpinButton SpinEdit3;        // SelX2 ("width")
    Gtk::SpinButton SpinEdit4;        // SelY2 ("height")
    Gtk::Button Button4;              // "Get current"
    Gtk::Label Label1;                // the tip

    // Output file settings
    Gtk::Entry ePath;                  // Path; read-only
    Gtk::Button Button5;               // "Browse"
    Gtk::RadioButton rbPDF;            // PDF
    Gtk::RadioButton rbJPG;            // JPG
    Gtk::RadioButton rbBMP;            // BMP
    Gtk::RadioButton rbGIF;            // GIF
    Gtk::RadioButton rbAutomatically;  // Automatically
    Gtk::RadioButton rbManually;       // Manually

    // Advanced
    Gtk::Scale tbQuality;                 // Quality, 1 to 100
    Gtk::ComboBoxText cbSize;             // PDFPaperSize: index 0 to 4, -1 none chosen
    Gtk::Entry eHeader;                   // Header
    scFontCombobox fFont;                 // FontName()
    Gtk::ComboBoxText cbFontSize{true};   // FontSize: FontSizeText()
    ColorBox cbForeground;                // ForegroundColor: Selected()
    ColorBox cbBackground;                // BackgroundColor: Selected()
    Gtk::SpinButton SpinEdit5;            // DownloadTimeout, 0 to 65535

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
// A spin field's whole-number value within its range; text that is not a
// whole number counts as 0.
int SpinEditValue(const Gtk::SpinButton& field);
// The track bar's position.
int TrackBarPosition(const Gtk::Scale& bar);
// The font size field's text.
std::string FontSizeText(const Gtk::ComboBoxText& field);

}  // namespace quoralt
