#pragma once

namespace quoralt {

// State of the main window shared by its handlers. All false at creation. The open
// document and the list run are the capture session's (SessionState).
struct MainWindowFlags {
    // The preview image has not yet been stamped with the header line.
    bool HeaderPending = false;
    // The page last asked for has been captured into the preview.
    bool PageReady = false;
    // A click has selected the whole address since the field last lost the focus.
    bool AddressSelected = false;
};

}  // namespace quoralt
