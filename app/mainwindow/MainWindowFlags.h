#pragma once

namespace quoralt {

// State of the main window shared by its handlers. All false at creation.
struct MainWindowFlags {
    // A running list capture is to stop after the current address.
    bool StopRequested = false;
    // The preview image has not yet been stamped with the header line.
    bool HeaderPending = false;
    // The page last asked for has been captured into the preview.
    bool PageReady = false;
    // A PDF document is open and pages can be added to it.
    bool PdfOpen = false;
    // A click has selected the whole address since the field last lost the focus.
    bool AddressSelected = false;
};

}  // namespace quoralt
