#include "app/mainwindow/CommandAvailability.h"

namespace quoralt {

CommandAvailability::CommandAvailability(Action& save, Action& newPdf, Action& closePdf, Action& grabFromList)
    : save_(save), newPdf_(newPdf), closePdf_(closePdf), grabFromList_(grabFromList) {}

void CommandAvailability::Set(bool save, bool newPdf, bool closePdf, bool grabFromList) {
    save_.SetEnabled(save);
    newPdf_.SetEnabled(newPdf);
    closePdf_.SetEnabled(closePdf);
    grabFromList_.SetEnabled(grabFromList);
}

void CommandAvailability::ApplyRule(bool pdfChosen, bool pdfOpen) {
    if (!pdfChosen) {
        Set(true, false, false, true);
    } else if (pdfOpen) {
        Set(true, false, true, true);
    } else {
        Set(false, true, false, false);
    }
}

void CommandAvailability::WindowCreated() { Set(true, true, true, true); }

void CommandAvailability::DownloadBegins() {
    save_.SetEnabled(false);
    grabFromList_.SetEnabled(false);
}

void CommandAvailability::DocumentCompleting() {
    save_.SetEnabled(true);
    grabFromList_.SetEnabled(true);
}

void CommandAvailability::PdfCreated() { Set(true, false, true, true); }

void CommandAvailability::PdfClosed() { Set(false, true, false, false); }

void CommandAvailability::PdfPageAdded() {
    save_.SetEnabled(false);
    grabFromList_.SetEnabled(false);
}

void CommandAvailability::ListAsksNextAddress() {
    closePdfBeforeAddress_ = closePdf_.Enabled();
    closePdf_.SetEnabled(false);
}

void CommandAvailability::ListAddressNoPage() { closePdf_.SetEnabled(closePdfBeforeAddress_); }

void CommandAvailability::OutputReported(OutputEvent event) {
    switch (event) {
        case OutputEvent::PdfCreated:
            PdfCreated();
            break;
        case OutputEvent::PdfClosed:
            PdfClosed();
            break;
        case OutputEvent::PdfPageAdded:
            PdfPageAdded();
            break;
        case OutputEvent::ListAsksNextAddress:
            ListAsksNextAddress();
            break;
        case OutputEvent::ListAddressNoPage:
            ListAddressNoPage();
            break;
    }
}

bool CommandAvailability::SaveEnabled() const { return save_.Enabled(); }

}  // namespace quoralt
