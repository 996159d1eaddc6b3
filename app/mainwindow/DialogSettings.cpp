#include "app/mainwindow/DialogSettings.h"

#include "app/dialogs/SettingsDialog.h"

namespace quoralt {

int DialogSettings::DownloadTimeout() const {
    return dialog_ != nullptr ? SpinValue(dialog_->downloadTimeoutSpin_) : 0;
}

bool DialogSettings::AutoSelect() const {
    return dialog_ != nullptr && dialog_->autoSelectRadio_.get_active();
}

PreviewSelection DialogSettings::StoredSelection() const {
    if (dialog_ == nullptr) {
        return {};
    }
    return {SpinValue(dialog_->selectionLeftSpin_), SpinValue(dialog_->selectionTopSpin_),
            SpinValue(dialog_->selectionWidthSpin_), SpinValue(dialog_->selectionHeightSpin_)};
}

bool DialogSettings::Preload() const { return dialog_ == nullptr || dialog_->preloadCheck_.get_active(); }

bool DialogSettings::PdfChosen() const { return dialog_ == nullptr || dialog_->pdfRadio_.get_active(); }

}  // namespace quoralt
