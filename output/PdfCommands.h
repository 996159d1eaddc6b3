#pragma once

#include "output/OpenPdfDocument.h"
#include "output/OutputContext.h"

namespace quoralt {

// Create new PDF and Close PDF, and the two quiet ways a document ends: before the
// settings dialog opens and when the program ends.
class PdfCommands {
public:
    PdfCommands(OutputContext& context, OpenPdfDocument& document);

    // Create new PDF. Failures propagate; then no document is open and nothing changed.
    void OnNewPdfClicked();
    // Close PDF, after the question. A write that fails propagates and keeps the
    // document open, so no page is lost and Close can be tried again.
    void OnClosePdfClicked();
    // Closes the document without a question or a log line (the settings command has
    // asked its own question). Failures propagate.
    void CloseQuietly();
    // The end of the program: an open document is completed without a word.
    void FinishAtExit() noexcept;

private:
    void ClosedState();

    OutputContext& context_;
    OpenPdfDocument& document_;
};

}  // namespace quoralt
