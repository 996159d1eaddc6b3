#include "app/mainwindow/DialogSettings.h"

#include "app/dialogs/TForm3.h"

namespace quoralt {

int DialogSettings::DownloadTimeout() const {
    return dialog_ != nullptr ? SpinEditValue(dialog_->SpinEdit5) : 0;
}

bool DialogSettings::AutoSelect() const {
    return dialog_ != nullptr && dialog_->rbAutoSelect.get_active();
}

PreviewSelection DialogSettings::StoredSelection() const {
    if (dialog_ == nullptr) {
        return {};
    }
    return {SpinEditValue(dialog_->SpinEdit1), SpinEditValue(dialog_->SpinEdit2), SpinEditValue(dialog_->SpinEdit3),
            SpinEditValue(dialog_->SpinEdit4)};
}

bool DialogSettings::PdfChosen() const {
    return dialog_ == nullptr || dialog_->rbPDF.get_active();
}

}  // namespace quoralt
