/*
 * Turns program events into enabled states for four commands. Each event method builds a full set
 * of four, often starting from Current so that untouched commands keep their state, and passes it
 * to Set. While a list runs, Set stores that set aside and shows a fixed one instead, and Current
 * reads the stored one, so events work alike in both modes.
 */
#include "app/mainwindow/CommandAvailability.h"

namespace quoralt {

CommandAvailability::CommandAvailability(Action& save, Action& newPdf, Action& closePdf, Action& grabFromList)
    : save_(save), newPdf_(newPdf), closePdf_(closePdf), grabFromList_(grabFromList) {}

CommandAvailability::States CommandAvailability::Current() const {
    if (listRunning_) {
        return keptDuringList_;
    }
    return {save_.Enabled(), newPdf_.Enabled(), closePdf_.Enabled(), grabFromList_.Enabled()};
}

void CommandAvailability::Set(bool save, bool newPdf, bool closePdf, bool grabFromList) {
    // During a list, PdfCreated stores on, off, on, on, while the actions show off, off, off, on.
    if (listRunning_) {
        // A list writes into the open document: nothing may close it or save in
        // between. Its Stop stays available whatever the rule says.
        keptDuringList_ = {save, newPdf, closePdf, grabFromList};
        save = newPdf = closePdf = false;
        grabFromList = true;
    }
    save_.SetEnabled(save);
    newPdf_.SetEnabled(newPdf);
    closePdf_.SetEnabled(closePdf);
    grabFromList_.SetEnabled(grabFromList);
}

void CommandAvailability::ListRunning(bool running) {
    if (running == listRunning_) {
        return;
    }
    // Read before the flag flips: at the start this takes the actions' own states, at the end the
    // stored ones. Set then runs under the new flag and hides or restores them. Flipping first
    // would read the wrong source.
    const States rule = Current();
    listRunning_ = running;
    Set(rule);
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
    const States now = Current();
    Set(false, now.NewPdf, now.ClosePdf, false);
}

void CommandAvailability::DocumentCompleting() {
    const States now = Current();
    Set(true, now.NewPdf, now.ClosePdf, true);
}

void CommandAvailability::PdfCreated() { Set(true, false, true, true); }

void CommandAvailability::PdfClosed() { Set(false, true, false, false); }

void CommandAvailability::PdfPageAdded() {
    const States now = Current();
    Set(false, now.NewPdf, now.ClosePdf, false);
}

void CommandAvailability::ListAsksNextAddress() {
    const States now = Current();
    // Overwritten at each request, so ListAddressNoPage restores the state from the latest one.
    closePdfBeforeAddress_ = now.ClosePdf;
    Set(now.Save, now.NewPdf, false, now.GrabFromList);
}

void CommandAvailability::ListAddressNoPage() {
    const States now = Current();
    Set(now.Save, now.NewPdf, closePdfBeforeAddress_, now.GrabFromList);
}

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

// Asking the Save action itself would give false throughout a list.
bool CommandAvailability::SaveEnabled() const { return Current().Save; }

}  // namespace quoralt
