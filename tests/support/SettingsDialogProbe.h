/*
 * Lets tests read and operate the controls of a settings dialog directly. The probe keeps one
 * reference to the dialog, and its accessors return the dialog's own widgets, so a test can set a
 * control as a user would and then check what the dialog makes of it. Nothing is cached, and
 * several probes of one dialog see the same state.
 */
#pragma once

#include "app/dialogs/SettingsDialog.h"

namespace quoralt::testing {

// What only a test looks at in the settings dialog: its controls, by role. Program code
// reads and writes it through its public operations.
class SettingsDialogProbe {
public:
    explicit SettingsDialogProbe(SettingsDialog& dialog) : dialog_(dialog) {}

    Gtk::Box& AdvancedPage() { return dialog_.advancedPage_; }
    // GTK switches a radio button off when another of its group is activated, so a test changes
    // the choice by activating the wanted button, not by clearing the current one.
    Gtk::RadioButton& AutoSelectRadio() { return dialog_.autoSelectRadio_; }
    Gtk::RadioButton& AutomaticNamesRadio() { return dialog_.automaticNamesRadio_; }
    Gtk::RadioButton& BmpRadio() { return dialog_.bmpRadio_; }
    Gtk::Button& BrowseButton() { return dialog_.browseButton_; }
    // GTK clamps a value set on a spin button to the range of its adjustment, so the number read
    // back can differ from the one passed in.
    Gtk::SpinButton& DownloadTimeoutSpin() { return dialog_.downloadTimeoutSpin_; }
    quoralt::FontPicker& FontPicker() { return dialog_.fontPicker_; }
    Gtk::ComboBoxText& FontSizeCombo() { return dialog_.fontSizeCombo_; }
    ColorBox& ForegroundColorBox() { return dialog_.foregroundColorBox_; }
    Gtk::Button& GetCurrentButton() { return dialog_.getCurrentButton_; }
    Gtk::RadioButton& GifRadio() { return dialog_.gifRadio_; }
    Gtk::RadioButton& JpgRadio() { return dialog_.jpgRadio_; }
    Gtk::ComboBoxText& LongPagesCombo() { return dialog_.longPagesCombo_; }
    Gtk::RadioButton& ManualNamesRadio() { return dialog_.manualNamesRadio_; }
    Gtk::RadioButton& ManualSelectionRadio() { return dialog_.manualSelectionRadio_; }
    Gtk::Button& OkButton() { return dialog_.okButton_; }
    Gtk::Box& OutputPage() { return dialog_.outputPage_; }
    Gtk::Notebook& Pages() { return dialog_.pages_; }
    Gtk::ComboBoxText& PaperSizeCombo() { return dialog_.paperSizeCombo_; }
    Gtk::Entry& PathEntry() { return dialog_.pathEntry_; }
    Gtk::RadioButton& PdfRadio() { return dialog_.pdfRadio_; }
    Gtk::RadioButton& PngRadio() { return dialog_.pngRadio_; }
    Gtk::RadioButton& WebpRadio() { return dialog_.webpRadio_; }
    Gtk::CheckButton& PreloadCheck() { return dialog_.preloadCheck_; }
    Gtk::CheckButton& CookiePopupsCheck() { return dialog_.cookiePopupsCheck_; }
    Gtk::CheckButton& BlockAdsCheck() { return dialog_.blockAdsCheck_; }
    Gtk::CheckButton& PdfTextCheck() { return dialog_.pdfTextCheck_; }
    Gtk::Scale& QualityScale() { return dialog_.qualityScale_; }
    Gtk::SpinButton& SelectionHeightSpin() { return dialog_.selectionHeightSpin_; }
    Gtk::SpinButton& SelectionLeftSpin() { return dialog_.selectionLeftSpin_; }
    Gtk::SpinButton& SelectionTopSpin() { return dialog_.selectionTopSpin_; }
    Gtk::SpinButton& SelectionWidthSpin() { return dialog_.selectionWidthSpin_; }

private:
    // Not owned; the probe must not be used after the dialog is destroyed.
    SettingsDialog& dialog_;
};

// Overloads the function of the same name for the main window; the argument type picks the probe.
inline SettingsDialogProbe Probe(SettingsDialog& dialog) { return SettingsDialogProbe(dialog); }

}  // namespace quoralt::testing
