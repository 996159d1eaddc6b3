/*
 * Answers settings queries by taking the values from the dialog on each call, so nothing is cached
 * here. Without a dialog, fixed fallbacks apply.
 */
#include "app/mainwindow/DialogSettings.h"

#include "app/dialogs/SettingsDialog.h"

namespace quoralt {

int DialogSettings::DownloadTimeout() const {
    return dialog_ != nullptr ? dialog_->Take().DownloadTimeout : 0;
}

bool DialogSettings::AutoSelect() const { return dialog_ != nullptr && dialog_->Take().AutoSelect; }

PixelRect DialogSettings::StoredSelection() const {
    if (dialog_ == nullptr) {
        return {};
    }
    // Taken once, so the four corners belong together.
    const Settings values = dialog_->Take();
    return {values.SelX1, values.SelY1, values.SelX2, values.SelY2};
}

// Without a dialog this is on, unlike AutoSelect.
bool DialogSettings::Preload() const { return dialog_ == nullptr || dialog_->Take().Preload; }

bool DialogSettings::PdfChosen() const { return dialog_ == nullptr || dialog_->Take().PDF; }

}  // namespace quoralt
