#include "cli/convert/ConvertImages.h"

#include "base/Error.h"
#include "image/ImageIoParams.h"
#include "image/ReplacingFile.h"
#include "image/readers/ImageReaders.h"
#include "writers/file/ImageFile.h"
#include "writers/jpeg/JpegWriter.h"
#include "writers/pdf/PdfDocumentWriter.h"
#include "writers/pdf/PdfPaper.h"
#include "writers/pdf/PdfProgramInformation.h"

namespace quoralt {
namespace {

void WriteSingleFile(const ConvertOptions& options, const ReplacingFile& output) {
    if (options.Format == OutputFormat::Jpg) {
        // Encoded while it is read: the picture is never held whole.
        const std::unique_ptr<RowSource> rows = OpenImageRows(options.Inputs.front());
        FileOutputStream file(output.TemporaryPath());
        ImageIoParams params;
        params.JpegQuality = options.Quality;
        WriteJpeg(file, *rows, params);
        file.Close();
        return;
    }
    // BMP is written bottom row first, GIF and PNG look at every colour first (PNG
    // to store a grey or few-coloured picture in one byte a pixel, as a capture's
    // file is) and WebP codes blocks of rows: whole pictures.
    const RasterImage image = ReadImageFile(options.Inputs.front());
    WriteImageFile(options.Format, image, ImageFileOptions{{}, options.Quality, options.Lossless, nullptr},
                   output.TemporaryPath());
}

void WritePdf(const ConvertOptions& options, const ReplacingFile& output) {
    std::unique_ptr<PdfDocument> document = CreatePdfDocument(output.TemporaryPath());
    ImageIoParams params;
    SetProgramPdfInformation(params);
    for (const std::string& input : options.Inputs) {
        // Read as it is coded; the document keeps only the JPEG data.
        const std::unique_ptr<RowSource> image = OpenImageRows(input);
        params.JpegQuality = options.Quality;
        params.PdfCompression = PdfCompression::Jpeg;
        const PaperSize paper = PaperSizeForEntry(options.PaperEntry, image->Width(), image->Height());
        params.PdfPaperWidth = paper.Width;
        params.PdfPaperHeight = paper.Height;
        params.PdfContinueLongPages = IsSheetEntry(options.PaperEntry) && options.ContinueLongPages;
        params.PdfTitle = kPdfTitle;
        AddPdfPage(*document, *image, params);
    }
    ClosePdfDocument(document, params);
}

}  // namespace

void ConvertImages(const ConvertOptions& options) {
    ReplacingFile output(options.Output);
    try {
        if (options.Format == OutputFormat::Pdf) {
            WritePdf(options, output);
        } else {
            WriteSingleFile(options, output);
        }
    } catch (const Error& error) {
        Error restated = output.InTermsOfTarget(error);
        throw restated.Path().empty() ? Error(restated.what(), restated.Kind(), output.TargetPath())
                                      : restated;
    }
    output.Commit();
}

}  // namespace quoralt
