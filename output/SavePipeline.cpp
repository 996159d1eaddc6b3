#include "output/SavePipeline.h"

#include "output/OutputNames.h"
#include "output/OutputTexts.h"

namespace quoralt {

SavePipeline::SavePipeline(OutputContext& context, CaptureSession& session)
    : context_(context), session_(session) {}

PageToSave SavePipeline::PreviewPage() const {
    const OutputWindow& window = context_.window;
    return PageToSave{window.PreviewImage(), window.PreviewSelection(), window.AddressText(),
                      window.PageTitle(),    window.HeaderPending(),    window.PreviewText()};
}

void SavePipeline::OnSaveClicked() {
    OutputWindow& window = context_.window;
    if (window.PreviewImage().Empty()) {
        return;  // nothing has been captured yet: there is no page to save
    }
    const OutputSettings& settings = context_.settings;
    const OutputFormat format = ChosenOutputFormat(settings);
    if (format == OutputFormat::Pdf && !session_.State().PdfOpen) {
        // Checked before the image is touched: nothing could take the page.
        context_.prompts.ShowNotice(kNoPdfOpenNotice);
        return;
    }
    // Refused before the preview changes, so the whole capture stays there to be
    // saved another way.
    const PageToSave page = PreviewPage();
    session_.CheckFormatHolds(page, settings, format);
    PageText placed;
    if (std::optional<RasterImage> prepared = session_.Prepared(page, settings, &placed)) {
        window.SetPreviewImage(std::move(*prepared));
    }
    // The text follows the picture (and keeps to it), so a second Save finds both as
    // they are now.
    if (page.Text != nullptr) {
        window.SetPreviewText(std::move(placed));
    }
    if (page.HeaderPending && !settings.Header().empty()) {
        window.SetHeaderPending(false);
    }

    if (format == OutputFormat::Pdf) {
        session_.AddToPdf(window.PreviewImage(), settings, window.PreviewText());
        window.Report(OutputEvent::PdfPageAdded);
        context_.log.AppendLine("Page " + window.PageTitle() + " has been added to PDF file");
        return;
    }
    const std::string name = SingleFileName(format);
    if (name.empty() || format == OutputFormat::None) {
        return;
    }
    // An automatic name gives way when another program took it in the meantime.
    const FileNaming naming = settings.AutomaticNaming() ? FileNaming::ByProgram : FileNaming::ByUser;
    const SavedPage saved =
        session_.WriteFile(window.PreviewImage(), settings, format, name, nullptr, &page, naming);
    context_.log.AppendLine("File " + saved.FileName + " saved...");
}

std::string SavePipeline::SingleFileName(OutputFormat format) {
    OutputSettings& settings = context_.settings;
    const std::string extension = FormatExtension(format);
    if (!settings.AutomaticNaming()) {
        const FileDialogOptions options =
            SaveDialogOptions(settings.Path(), FormatFileFilter(format), extension);
        return context_.prompts.AskSaveFile(options).value_or("");
    }
    const LocalDateTime now = context_.clock.Now();
    const std::string folder = OutputFolderWithSeparator(settings);
    const std::string name = AutomaticFileName(folder, now, context_.window.PageTitle(), extension);
    // Two Saves in the same second must not replace the first capture.
    return format == OutputFormat::None ? name : FreeFileName(name);
}

}  // namespace quoralt
