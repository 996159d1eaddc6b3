#pragma once

namespace quoralt {

// What a capture session is doing, as the window shows it. All false at the start.
struct SessionState {
    // A PDF document is open and pages can be added to it.
    bool PdfOpen = false;
    // A list of addresses is being captured into the open document.
    bool ListRunning = false;
    // The list waits for the page of its current address.
    bool Waiting = false;
    // The running list is to stop after the current address.
    bool StopRequested = false;

    bool operator==(const SessionState&) const = default;
};

}  // namespace quoralt
