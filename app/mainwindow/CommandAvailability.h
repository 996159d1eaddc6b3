#pragma once

#include "app/commands/OutputWindow.h"
#include "app/mainwindow/Action.h"

namespace quoralt {

// The one place that enables and disables the four commands. Nothing
// recomputes the states by itself: each event sets them and they stay as set
// until the next event. While a list runs, every command but its Stop is shown
// disabled: the rule's states are kept meanwhile and come back when it ends.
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

    // A list capture started or ended.
    void ListRunning(bool running);

    // What the rule says of Save, whether or not a list hides it: the list saves
    // its pages as a click on Save would.
    bool SaveEnabled() const;

private:
    struct States {
        bool Save, NewPdf, ClosePdf, GrabFromList;
    };
    // The rule's states: the actions' own while no list runs, kept aside while one does.
    States Current() const;
    void Set(bool save, bool newPdf, bool closePdf, bool grabFromList);
    void Set(const States& states) { Set(states.Save, states.NewPdf, states.ClosePdf, states.GrabFromList); }

    Action& save_;
    Action& newPdf_;
    Action& closePdf_;
    Action& grabFromList_;
    bool closePdfBeforeAddress_ = false;
    States keptDuringList_{};
    bool listRunning_ = false;
};

}  // namespace quoralt
