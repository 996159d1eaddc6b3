#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "app/settings/Settings.h"
#include "base/Prompts.h"
#include "controls/colorbox/ColorBox.h"
#include "controls/fontpicker/FontPicker.h"
#include "image/PixelRect.h"

namespace quoralt {

// The preview's selection in image pixels: its two corners.
namespace testing {
class SettingsDialogProbe;
}

// What the settings dialog needs from the main window.
class SettingsDialogHost {
public:
    virtual ~SettingsDialogHost() = default;
    // The preview's selection; nullopt when there is none.
    virtual std::optional<PixelRect> CurrentSelection() = 0;
    virtual bool PdfOpen() = 0;
    // Closes the open PDF document (no log line) and clears PdfOpen.
    virtual void ClosePdfForSettings() = 0;
    // Sets the four commands by the availability rule.
    virtual void ApplyAvailabilityRule() = 0;
    // The program's settings, which the dialog shows, and the edited copy it hands back.
    virtual Settings CurrentSettings() = 0;
    virtual void AcceptSettings(const Settings& values) = 0;
};

// The settings dialog "Settings". It shows a copy of the program's settings and
// hands the edited copy back when it closes (Put fills its controls one field at a
// time, Take reads them). There is no Cancel; OK and the close box close it.
//
// Start-up: create it, SetFontName("Verdana"), then LoadSettings(dialog) and take
// the program's value from it. Confirmed exit: SaveSettings(value) inside
// GuardedCall; a failure keeps the main window open.
class SettingsDialog : public Gtk::Dialog, public SettingsControls {
public:
    SettingsDialog(Prompts& prompts, SettingsDialogHost& host);
    ~SettingsDialog() override;

    // The main window's "Configuration > Settings" (OnSettingsClicked): the PDF question
    // while a document is open, then the dialog modally on its first page,
    // then the availability rule. Failures go to the caller's guard.
    void ShowSettings();

    // The font picker's first font, before the stored settings are loaded; kept as
    // the name even when no installed font has it.
    void SetFontName(const std::string& name);

    // Handlers; public so that tests can drive them.
    void OnGetCurrentClicked();  // "Get current"
    void OnBrowseClicked();      // "Browse"
    void OnClose();              // every close: OK or the close box

    // SettingsControls
    void Put(const Settings& values, SettingId id) override;
    Settings Take() const override;

private:
    // The format's radio button; for None the hidden one that stands for no choice.
    Gtk::RadioButton& FormatRadio(OutputFormat format);
    const Gtk::RadioButton& FormatRadio(OutputFormat format) const {
        return const_cast<SettingsDialog*>(this)->FormatRadio(format);
    }
    friend class testing::SettingsDialogProbe;

    void BuildSelectionPage();
    void BuildOutputPage();
    void BuildAdvancedPage();

    Gtk::Notebook pages_;
    Gtk::Box selectionPage_{Gtk::ORIENTATION_VERTICAL};  // "Selection settings"
    Gtk::Box outputPage_{Gtk::ORIENTATION_VERTICAL};     // "Outputfile settings"
    Gtk::Box advancedPage_{Gtk::ORIENTATION_VERTICAL};   // "Advanced"
    Gtk::Button okButton_;                               // "&OK"

    // Selection settings
    Gtk::RadioButton manualSelectionRadio_;  // ManSelection
    Gtk::RadioButton autoSelectRadio_;       // AutoSelect
    Gtk::SpinButton selectionLeftSpin_;      // SelX1
    Gtk::SpinButton selectionTopSpin_;       // SelY1
    Gtk::SpinButton selectionWidthSpin_;     // SelX2 ("width")
    Gtk::SpinButton selectionHeightSpin_;    // SelY2 ("height")
    Gtk::Button getCurrentButton_;           // "Get current"
    Gtk::Label selectionTip_;                // the tip

    // Output file settings
    Gtk::Entry pathEntry_;                  // Path; read-only
    Gtk::Button browseButton_;              // "Browse"
    Gtk::RadioButton pdfRadio_;             // PDF
    Gtk::RadioButton jpgRadio_;             // JPG
    Gtk::RadioButton bmpRadio_;             // BMP
    Gtk::RadioButton gifRadio_;             // GIF
    Gtk::RadioButton pngRadio_;             // PNG
    Gtk::RadioButton webpRadio_;            // WebP
    Gtk::RadioButton automaticNamesRadio_;  // Automatically
    Gtk::RadioButton manualNamesRadio_;     // Manually

    // Advanced
    Gtk::Scale qualityScale_;                // Quality, 1 to 100
    Gtk::ComboBoxText paperSizeCombo_;       // PDFPaperSize: index 0 to 4, -1 none chosen
    Gtk::ComboBoxText longPagesCombo_;       // LongPages: 0 fit on one sheet, 1 continue on further sheets
    Gtk::Entry headerEntry_;                 // Header
    FontPicker fontPicker_;                  // FontName()
    Gtk::ComboBoxText fontSizeCombo_{true};  // FontSize: FontSizeText()
    ColorBox foregroundColorBox_;            // ForegroundColor: Selected()
    ColorBox backgroundColorBox_;            // BackgroundColor: Selected()
    Gtk::SpinButton downloadTimeoutSpin_;    // DownloadTimeout, 0 to 65535
    Gtk::CheckButton preloadCheck_;          // Preload
    Gtk::CheckButton cookiePopupsCheck_;     // CookiePopups
    Gtk::CheckButton blockAdsCheck_;         // BlockAds
    Gtk::CheckButton pdfTextCheck_;          // PdfText
    // Kept without a control: edited in the store only.
    int32_t maxWidth_ = Settings().MaxWidth;
    int32_t maxHeight_ = Settings().MaxHeight;
    bool sandbox_ = true;  // Sandbox: no control, kept from load to save

    Prompts& prompts_;
    SettingsDialogHost& host_;
    // Hidden members of the three choice groups: switching one on leaves no
    // visible member chosen.
    Gtk::RadioButton selectionNone_;
    Gtk::RadioButton formatNone_;
    Gtk::RadioButton namingNone_;
};

// Reading the controls as the program reads its settings.
// A spin field's whole-number value within its range; text that is not a
// whole number counts as 0.
int SpinValue(const Gtk::SpinButton& field);
// The track bar's position.
int TrackBarPosition(const Gtk::Scale& bar);
// The font size field's text.
std::string FontSizeText(const Gtk::ComboBoxText& field);

}  // namespace quoralt
