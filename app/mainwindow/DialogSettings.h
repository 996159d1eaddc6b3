#pragma once

#include "app/mainwindow/WindowSettings.h"

namespace quoralt {

class SettingsDialog;

// The main window's settings, read from the settings dialog's values at the
// moment they are needed. Until the dialog exists (start-up creates it after
// the main window) the controls' defaults answer.
class DialogSettings : public WindowSettings {
public:
    void Attach(const SettingsDialog* dialog) { dialog_ = dialog; }

    int DownloadTimeout() const override;
    bool AutoSelect() const override;
    PixelRect StoredSelection() const override;
    bool PdfChosen() const override;
    bool Preload() const override;

private:
    const SettingsDialog* dialog_ = nullptr;
};

}  // namespace quoralt
