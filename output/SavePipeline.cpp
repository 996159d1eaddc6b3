#include "output/SavePipeline.h"

#include <cerrno>
#include <cstring>

#include "base/Error.h"
#include "image/ReplacingFile.h"
#include "output/FormatLimits.h"
#include "output/HeaderStamp.h"
#include "output/HeaderText.h"
#include "output/OutputNames.h"
#include "output/OutputTexts.h"
#include "writers/bmp/BmpWriter.h"
#include "writers/gif/GifWriter.h"
#include "writers/jpeg/JpegWriter.h"
#include "writers/pdf/PdfPaper.h"
#include "writers/png/PngWriter.h"

namespace quoralt {

SavePipeline::SavePipeline(OutputContext& context, OpenPdfDocument& document)
    : context_(context), document_(document) {}

void SavePipeline::OnSaveClicked() {
    if (context_.window.PreviewImage().Empty()) {
        return;  // nothing has been captured yet: there is no page to save
    }
    const OutputFormat format = ChosenOutputFormat(context_.settings);
    if (format == OutputFormat::Pdf && !document_.IsOpen()) {
        // Checked before the image is touched: nothing could take the page.
        context_.prompts.ShowNotice(kNoPdfOpenNotice);
        return;
    }
    // Refused before the preview changes, so the whole capture stays there to be
    // saved another way.
    CheckFormatHoldsResult(format);
    CropToSelection();
    StampHeaderOnce();
    if (format == OutputFormat::Pdf) {
        AddPdfPage();
    } else {
        SaveSingleFile(format);
    }
}

void SavePipeline::CropToSelection() {
    OutputWindow& window = context_.window;
    const std::optional<ImageSelection> selection = window.PreviewSelection();
    if (!selection) {
        return;
    }
    std::optional<RasterImage> cropped = CroppedToSelection(window.PreviewImage(), *selection);
    if (cropped) {
        window.SetPreviewImage(std::move(*cropped));
    }
}

std::optional<SavePipeline::HeaderLine> SavePipeline::PendingHeader() const {
    const OutputWindow& window = context_.window;
    const OutputSettings& settings = context_.settings;
    const std::string header = settings.Header();
    if (header.empty() || !window.HeaderPending()) {
        return std::nullopt;
    }
    const LocalDateTime now = context_.clock.Now();
    const HeaderValues values{window.AddressText(), window.PageTitle(), LocaleShortDate(now),
                              LocaleLongTime(now)};
    return HeaderLine{ExpandHeaderTemplate(header, values),
                      HeaderFont{settings.FontName(), HeaderFontSizeFromText(settings.FontSizeText()),
                                 settings.ForegroundColor(), settings.BackgroundColor()}};
}

void SavePipeline::CheckFormatHoldsResult(OutputFormat format) const {
    const OutputWindow& window = context_.window;
    ImageSize size = SizeAfterCrop(window.PreviewImage(), window.PreviewSelection());
    if (const std::optional<HeaderLine> header = PendingHeader()) {
        size.Height += HeaderLineHeight(header->Text, header->Font);
    }
    if (const std::optional<std::string> message = FormatLimitMessage(format, size.Width, size.Height)) {
        throw Error(*message);
    }
}

void SavePipeline::StampHeaderOnce() {
    const std::optional<HeaderLine> header = PendingHeader();
    if (!header) {
        return;
    }
    OutputWindow& window = context_.window;
    window.SetPreviewImage(WithHeader(window.PreviewImage(), header->Text, header->Font));
    window.SetHeaderPending(false);
}

void SavePipeline::AddPdfPage() {
    OutputWindow& window = context_.window;
    const RasterImage& image = window.PreviewImage();
    ImageIoParams& params = window.PreviewIoParams();
    params.JpegQuality = context_.settings.Quality();
    params.PdfCompression = PdfCompression::Jpeg;
    const int paperEntry = context_.settings.PaperSizeIndex();
    const PaperSize paper =
        PaperSizeForEntry(paperEntry, image.Width(), image.Height(), context_.settings.CaptureScale());
    params.PdfPaperWidth = paper.Width;
    params.PdfPaperHeight = paper.Height;
    params.PdfContinueLongPages = IsSheetEntry(paperEntry) && context_.settings.ContinueLongPages();
    params.PdfTitle = kPdfTitle;
    document_.AddPage(image, params);
    window.Report(OutputEvent::PdfPageAdded);
    context_.log.AppendLine("Page " + window.PageTitle() + " has been added to PDF file");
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

void SavePipeline::SaveSingleFile(OutputFormat format) {
    const std::string name = SingleFileName(format);
    if (name.empty() || format == OutputFormat::None) {
        return;
    }
    const RasterImage& image = context_.window.PreviewImage();
    ImageIoParams& params = context_.window.PreviewIoParams();
    // Written under a temporary name in the same folder: a failed write leaves no
    // file behind, and a file of that name stays as it was.
    ReplacingFile output(name);
    const std::string& temporary = output.TemporaryPath();
    bool ioAborted = false;
    errno = 0;
    try {
        switch (format) {
            case OutputFormat::Jpg:
                params.JpegQuality = context_.settings.Quality();
                SaveJpegFile(temporary, image, params, ioAborted);
                break;
            case OutputFormat::Bmp:
                SaveBmpFile(image, params, temporary, ioAborted);
                break;
            case OutputFormat::Gif:
                params.GifInterlaced = false;
                SaveGifFile(image, params, temporary, ioAborted);
                break;
            case OutputFormat::Png:
                SavePngFile(image, params, temporary, ioAborted);
                break;
            case OutputFormat::Pdf:
            case OutputFormat::None:
                return;
        }
    } catch (const Error& error) {
        throw Error(output.InTermsOfTarget(error.what()));
    }
    if (ioAborted) {
        // A file the disk did not take whole is not a saved capture.
        const int error = errno;
        throw Error("Cannot write file \"" + FullPathOf(name) + "\". " +
                        (error != 0 ? std::strerror(error) : "The output accepted fewer bytes than given"),
                    ErrorKind::FileAccess, FullPathOf(name));
    }
    output.Commit();
    context_.log.AppendLine("File " + name + " saved...");
}

}  // namespace quoralt
