#pragma once

#include "app/mainwindow/Action.h"
#include "output/OutputWindow.h"

namespace quoralt {

// The one place that enables and disables the four commands. Nothing
// recomputes the states by itself: each event sets them and they stay as set
// until the next event.
class CommandAvailability {
public:
    CommandAvailability(Action& save, Action& newPdf, Action& closePdf, Action& grabFromList);

    // The rule after a completed capture and after the settings dialog closed.
    void ApplyRule(bool pdfChosen, bool pdfOpen);

    void WindowCreated();        // all on
    void DownloadBegins();       // Save and Grab from list off
    void DocumentCompleting();   // Save and Grab from list on
    void PdfCreated();           // Save, Close PDF, Grab from list on; Create new PDF off
    void PdfClosed();            // Save, Close PDF, Grab from list off; Create new PDF on
    void PdfPageAdded();         // Save and Grab from list off
    void ListAsksNextAddress();  // Close PDF off, its state kept for ListAddressNoPage
    void ListAddressNoPage();    // Close PDF as it was when the list asked for the address
    // An event the output reports, as one of the above.
    void OutputReported(OutputEvent event);

    bool SaveEnabled() const;

private:
    void Set(bool save, bool newPdf, bool closePdf, bool grabFromList);

    Action& save_;
    Action& newPdf_;
    Action& closePdf_;
    Action& grabFromList_;
    bool closePdfBeforeAddress_ = false;
};

}  // namespace quoralt
