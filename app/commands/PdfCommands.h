#pragma once

#include "app/commands/OutputContext.h"
#include "output/CaptureSession.h"

namespace quoralt {

// Create new PDF and Close PDF in the main window, and the close when the window closes.
class PdfCommands {
public:
    PdfCommands(OutputContext& context, CaptureSession& session);

    // Create new PDF. Failures propagate; then no document is open and nothing changed.
    void OnNewPdfClicked();
    // Close PDF, after the question. A document without a page is not written: its
    // file is removed and the log says so. A write that fails propagates and keeps the
    // document open, so no page is lost and Close can be tried again.
    void OnClosePdfClicked();
    // The window is closing: an open document is written. When that fails the user
    // is told and may write it under another name, or do without it. Returns false
    // when the user keeps the window open instead.
    bool CloseAtExit();

private:
    // Gives up an open document that has no page, removing its file; true when it did.
    bool DiscardIfEmpty();

    OutputContext& context_;
    CaptureSession& session_;
};

}  // namespace quoralt
