#include "app/commands/SavePipeline.h"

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
    SaveDestination destination;
    destination.Format = format;
    if (format != OutputFormat::Pdf) {
        destination.FileName = [this, format] { return SingleFileName(format); };
        // An automatic name gives way when another program took it in the meantime.
        destination.Naming = settings.AutomaticNaming() ? FileNaming::ByProgram : FileNaming::ByUser;
    }
    const bool stampsHeader = window.HeaderPending() && !settings.Header().empty();
    // After a Save the preview holds exactly what was written, also when the name is
    // not given or the write fails: the crop and the header stay applied.
    const auto keep = [&window, stampsHeader](std::optional<RasterImage>&& picture,
                                              std::optional<PageText>&& text) {
        if (picture) {
            window.SetPreviewImage(std::move(*picture));
        }
        if (text) {
            window.SetPreviewText(std::move(*text));
        }
        if (stampsHeader) {
            window.SetHeaderPending(false);
        }
        return KeptPage{&window.PreviewImage(), window.PreviewText()};
    };
    const std::optional<SavedPage> saved = session_.Save(PreviewPage(), settings, destination, keep);
    if (!saved) {
        return;
    }
    if (format == OutputFormat::Pdf) {
        window.Report(OutputEvent::PdfPageAdded);
        context_.log.AppendLine("Page " + window.PageTitle() + " has been added to PDF file");
        return;
    }
    context_.log.AppendLine("File " + saved->FileName + " saved...");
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
