/*
 * Opens and closes the PDF document that pages are added to, and keeps the window's idea of it in
 * step with the document. Each command acts on the document first and changes the window's flag
 * only afterwards, so a failure cannot announce a state that was not reached. The user's close
 * command reports an event and logs, while the quiet ways of closing do neither.
 */
#include "output/PdfCommands.h"

#include <exception>
#include <iostream>

#include "output/OutputNames.h"
#include "output/OutputTexts.h"

namespace quoralt {

PdfCommands::PdfCommands(OutputContext& context, OpenPdfDocument& document)
    : context_(context), document_(document) {}

void PdfCommands::OnNewPdfClicked() {
    OutputSettings& settings = context_.settings;
    std::string name;
    if (settings.AutomaticNaming()) {
        const LocalDateTime now = context_.clock.Now();
        const std::string folder = OutputFolderWithSeparator(settings);
        // A second document in the same second must not empty the first one's file.
        name = FreeFileName(AutomaticPdfFileName(folder, now));
    } else {
        const FileDialogOptions options =
            SaveDialogOptions(settings.Path(), FormatFileFilter(OutputFormat::Pdf), "PDF");
        name = context_.prompts.AskSaveFile(options).value_or("");
    }
    // An empty name means the dialog gave no file; returning here leaves document, window and log
    // as they were.
    if (name.empty()) {
        return;
    }
    // Must come before everything below: if it throws, no PDF fields are set and no event is
    // reported.
    document_.Create(name);

    ImageIoParams& params = context_.window.PreviewIoParams();
    params.PdfTitle = kPdfTitle;
    params.PdfAuthor.clear();
    params.PdfCreator = kPdfCreator;
    params.PdfProducer = kPdfProducer;
    context_.log.AppendLine("PDF file " + name + " has been created and is open");

    OutputWindow& window = context_.window;
    window.SetPdfOpen(true);
    window.Report(OutputEvent::PdfCreated);
}

void PdfCommands::OnClosePdfClicked() {
    if (!context_.prompts.AskYesNo(kClosePdfQuestion)) {
        return;
    }
    try {
        document_.Close(context_.window.PreviewIoParams());
    } catch (...) {
        if (!document_.IsOpen()) {
            ClosedState();  // the document is gone: the commands must not pretend otherwise
        }
        throw;
    }
    ClosedState();
    context_.log.AppendLine("PDF file has been saved");
}

// Sets the flag before the report, so a window that reads it while handling the event finds the
// new value.
void PdfCommands::ClosedState() {
    OutputWindow& window = context_.window;
    window.SetPdfOpen(false);
    window.Report(OutputEvent::PdfClosed);
}

// Sends no PdfClosed event, so a caller that needs the commands updated has to see to it.
void PdfCommands::CloseQuietly() {
    try {
        document_.Close(context_.window.PreviewIoParams());
    } catch (...) {
        // After a failure the document may or may not still be open, so the flag is taken from the
        // document itself.
        context_.window.SetPdfOpen(document_.IsOpen());
        throw;
    }
    context_.window.SetPdfOpen(false);
}

// Both handlers are needed: an exception leaving a noexcept function would end the program through
// std::terminate.
void PdfCommands::FinishAtExit() noexcept {
    try {
        document_.Close(context_.window.PreviewIoParams());
    } catch (const std::exception& error) {
        // Nobody is left to show it to.
        std::cerr << "quoralt: " << error.what() << '\n';
    } catch (...) {
    }
}

}  // namespace quoralt
