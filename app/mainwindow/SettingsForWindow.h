/*
 * Answers the main window's questions about settings straight from the program's settings value,
 * with no copy kept, so a change to that value shows at the next call.
 */
#pragma once

#include "app/mainwindow/WindowSettings.h"
#include "app/settings/Settings.h"

namespace quoralt {

// The main window's settings, read from the program's settings value.
class SettingsForWindow : public WindowSettings {
public:
    explicit SettingsForWindow(const Settings& values) : values_(values) {}

    int DownloadTimeout() const override { return values_.DownloadTimeout; }
    bool AutoSelect() const override { return values_.AutoSelect; }
    PixelRect StoredSelection() const override {
        return {values_.SelX1, values_.SelY1, values_.SelX2, values_.SelY2};
    }
    bool PdfChosen() const override { return values_.Format == OutputFormat::Pdf; }
    bool Preload() const override { return values_.Preload; }
    bool PdfText() const override { return values_.PdfText; }

private:
    // Held by reference: the value must outlive this object and may change under it.
    const Settings& values_;
};

}  // namespace quoralt
