/*
 * Opens and closes the PDF document that Save adds pages to. Both ways of closing try
 * DiscardIfEmpty first and only then let the session write the file. After a failed write the
 * session's PdfOpen flag is read again, because it decides whether there is still a document to
 * keep or to save elsewhere.
 */
#include "app/commands/PdfCommands.h"

#include "base/Error.h"
#include "output/OutputNames.h"
#include "output/OutputTexts.h"

namespace quoralt {

PdfCommands::PdfCommands(OutputContext& context, CaptureSession& session)
    : context_(context), session_(session) {}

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
    // A cancelled dialog arrives here as an empty name, and whatever document was open before
    // stays as it was.
    if (name.empty()) {
        return;
    }
    // Logging and reporting wait until the open has succeeded; if it throws, neither happens.
    session_.OpenPdf(name);
    context_.log.AppendLine("PDF file " + name + " has been created and is open");
    context_.window.Report(OutputEvent::PdfCreated);
}

void PdfCommands::OnClosePdfClicked() {
    if (!context_.prompts.AskYesNo(kClosePdfQuestion)) {
        return;
    }
    if (DiscardIfEmpty()) {
        return;
    }
    try {
        session_.ClosePdf();
    } catch (...) {
        if (!session_.State().PdfOpen) {
            // The document is gone: the commands must not pretend otherwise.
            context_.window.Report(OutputEvent::PdfClosed);
        }
        throw;
    }
    context_.window.Report(OutputEvent::PdfClosed);
    context_.log.AppendLine("PDF file has been saved");
}

// False means that there is nothing to discard: either no document is open or it has pages.
// Callers then go on to their normal close.
bool PdfCommands::DiscardIfEmpty() {
    if (!session_.State().PdfOpen || session_.Document().PageCount() > 0) {
        return false;
    }
    // A PDF file without a page is no document: readers refuse it.
    session_.DiscardPdf();
    context_.window.Report(OutputEvent::PdfClosed);
    context_.log.AppendLine(kNoPdfPageNotice);
    return true;
}

bool PdfCommands::CloseAtExit() {
    if (DiscardIfEmpty()) {
        return true;
    }
    std::string name = session_.Document().FileName();
    // Each round tries one name. With no document open the loop is skipped and the window may
    // close. Otherwise it ends by a successful write, by giving up the pages, or by the user
    // keeping the window open.
    while (session_.State().PdfOpen) {
        try {
            session_.ClosePdfAs(name);
            return true;
        } catch (const Error& error) {
            if (!session_.State().PdfOpen) {
                throw;  // nothing is left to save elsewhere
            }
            const std::size_t pages = session_.Document().PageCount();
            if (context_.prompts.AskYesNo(ErrorBoxText(error.what()) + "\r\n" + kSavePdfElsewhereQuestion)) {
                const FileDialogOptions options =
                    SaveDialogOptions(context_.settings.Path(), FormatFileFilter(OutputFormat::Pdf), "PDF");
                if (const std::optional<std::string> other = context_.prompts.AskSaveFile(options)) {
                    name = *other;
                }
                // If the file dialog was cancelled, name is unchanged and the next round tries the
                // same file again; should that fail, the user is asked once more.
                continue;
            }
            if (context_.prompts.AskYesNo(PdfPagesLostQuestion(pages))) {
                session_.DiscardPdf();
                return true;
            }
            return false;
        }
    }
    return true;
}

}  // namespace quoralt
