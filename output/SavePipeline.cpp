#include "output/SavePipeline.h"

#include <cerrno>
#include <cstring>

#include "base/Error.h"
#include "output/HeaderStamp.h"
#include "output/HeaderText.h"
#include "output/OutputNames.h"
#include "output/OutputTexts.h"
#include "output/PaperSize.h"
#include "writers/bmp/BmpWriter.h"
#include "writers/gif/GifWriter.h"
#include "writers/jpeg/JpegWriter.h"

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

void SavePipeline::StampHeaderOnce() {
    OutputWindow& window = context_.window;
    const OutputSettings& settings = context_.settings;
    const std::string header = settings.Header();
    if (header.empty() || !window.HeaderPending()) {
        return;
    }
    const LocalDateTime now = context_.clock.Now();
    const HeaderValues values{window.AddressText(), window.PageTitle(), LocaleShortDate(now),
                              LocaleLongTime(now)};
    const std::string text = ExpandHeaderTemplate(header, values);
    const HeaderFont font{settings.FontName(), HeaderFontSizeFromText(settings.FontSizeText()),
                          settings.ForegroundColor(), settings.BackgroundColor()};
    window.SetPreviewImage(WithHeader(window.PreviewImage(), text, font));
    window.SetHeaderPending(false);
}

void SavePipeline::AddPdfPage() {
    OutputWindow& window = context_.window;
    const RasterImage& image = window.PreviewImage();
    ImageIoParams& params = window.PreviewIoParams();
    params.JpegQuality = context_.settings.Quality();
    params.PdfCompression = 4;  // JPEG
    const PaperSize paper =
        PaperSizeForEntry(context_.settings.PaperSizeIndex(), image.Width(), image.Height());
    params.PdfPaperWidth = paper.Width;
    params.PdfPaperHeight = paper.Height;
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
    bool ioAborted = false;
    errno = 0;
    switch (format) {
        case OutputFormat::Jpg:
            params.JpegQuality = context_.settings.Quality();
            SaveJpegFile(name, image, params, ioAborted);
            break;
        case OutputFormat::Bmp:
            SaveBmpFile(image, params, name, ioAborted);
            break;
        case OutputFormat::Gif:
            params.GifInterlaced = false;
            SaveGifFile(image, params, name, ioAborted);
            break;
        case OutputFormat::Pdf:
        case OutputFormat::None:
            return;
    }
    if (ioAborted) {
        // A file the disk did not take whole is not a saved capture.
        const int error = errno;
        throw Error("Cannot write file \"" + FullPathOf(name) + "\". " +
                        (error != 0 ? std::strerror(error) : "The output accepted fewer bytes than given"),
                    ErrorKind::FileAccess, FullPathOf(name));
    }
    context_.log.AppendLine("File " + name + " saved...");
}

}  // namespace quoralt
