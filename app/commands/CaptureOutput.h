#pragma once

#include "app/commands/ListCapture.h"
#include "app/commands/MessagePump.h"
#include "app/commands/OutputContext.h"
#include "app/commands/PdfCommands.h"
#include "app/commands/SavePipeline.h"
#include "output/OpenPdfDocument.h"

namespace quoralt {

// Everything the main window's output commands do, in one object the window holds:
// Save, Create new PDF, Close PDF, Grab from list, and the hooks the window calls.
class CaptureOutput {
public:
    CaptureOutput(CaptureSession& session, OutputWindow& window, OutputSettings& settings, Prompts& prompts,
                  LogSink& log, MessagePump& pump, const Clock& clock, ListCaptureLimits limits = {});
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;

    // The handlers of the four commands (and "Stop!" while a list runs). Failures
    // propagate: the window shows them in the standard error box.
    void OnSaveClicked() { save_.OnSaveClicked(); }
    void OnNewPdfClicked() { pdfCommands_.OnNewPdfClicked(); }
    void OnClosePdfClicked() { pdfCommands_.OnClosePdfClicked(); }
    void GrabFromList() { list_.GrabFromList(); }
    void StopClick() { list_.StopClick(); }

    // The window is closing: an open document is written. When that fails the user
    // chooses another name or to do without it; false keeps the window open.
    bool ClosePdfAtExit() { return pdfCommands_.CloseAtExit(); }

    // The window is closing while a list may run: the list ends at once.
    void AbandonList() { list_.Abandon(); }
    bool ListRunning() const { return list_.Running(); }

    const OpenPdfDocument& Document() const { return session_.Document(); }

private:
    CaptureSession& session_;
    OutputContext context_;
    SavePipeline save_;
    PdfCommands pdfCommands_;
    ListCapture list_;
};

}  // namespace quoralt
