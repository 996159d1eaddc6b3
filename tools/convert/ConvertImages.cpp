/*
 * Turns input images into one output file in the format already chosen in the options.
 * ConvertImages opens a ReplacingOutputFile, lets WriteSingleFile or WritePdf write to its
 * temporary path, and commits once the writer has returned normally. Trouble arrives either as an
 * exception or through ioAborted; CutShort turns the second into an Error, so both pass through
 * the same catch block.
 */
#include "tools/convert/ConvertImages.h"

#include "base/Error.h"
#include "image/ImageIoParams.h"
#include "image/readers/ImageReaders.h"
#include "tools/convert/ReplacingOutputFile.h"
#include "writers/bmp/BmpWriter.h"
#include "writers/gif/GifWriter.h"
#include "writers/jpeg/JpegWriter.h"
#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt {
namespace {

// The document information the program gives every PDF it creates.
constexpr const char* PdfTitleText = "Webpage snapshot by Orvessa Quoralt";
constexpr const char* PdfCreatorText = "Orvessa Quoralt";
constexpr const char* PdfProducerText = "Orvessa Quoralt v1.2";
constexpr std::uint8_t PdfJpegCompression = 4;

[[noreturn]] void CutShort(const ReplacingOutputFile& output) {
    throw Error("Cannot write file \"" + output.TargetPath() +
                    "\". The output took fewer bytes than written (is the disk full?)",
                ErrorKind::FileAccess, output.TargetPath());
}

// Relies on Inputs holding a name, which ParseConvertArguments checks; front() on an empty list
// would be undefined.
void WriteSingleFile(const ConvertOptions& options, const ReplacingOutputFile& output) {
    const RasterImage image = ReadImageFile(options.Inputs.front());
    ImageIoParams params;
    bool ioAborted = false;
    switch (options.Format) {
        case OutputFormat::Jpeg:
            params.JpegQuality = options.Quality;
            SaveJpegFile(output.TemporaryPath(), image, params, ioAborted);
            break;
        case OutputFormat::Bmp:
            SaveBmpFile(image, params, output.TemporaryPath(), ioAborted);
            break;
        case OutputFormat::Gif:
            params.GifInterlaced = false;
            SaveGifFile(image, params, output.TemporaryPath(), ioAborted);
            break;
        // ConvertImages sends PDF to WritePdf, so this case only completes the switch.
        case OutputFormat::Pdf:
            break;
    }
    if (ioAborted) {
        CutShort(output);
    }
}

void WritePdf(const ConvertOptions& options, const ReplacingOutputFile& output) {
    std::unique_ptr<PdfDocument> document = CreatePdfDocument(output.TemporaryPath());
    ImageIoParams params;
    params.PdfTitle = PdfTitleText;
    params.PdfAuthor.clear();
    params.PdfCreator = PdfCreatorText;
    params.PdfProducer = PdfProducerText;
    for (const std::string& input : options.Inputs) {
        // One image in memory at a time; the document keeps only the JPEG data.
        const RasterImage image = ReadImageFile(input);
        params.JpegQuality = options.Quality;
        params.PdfCompression = PdfJpegCompression;
        // Worked out per image because capture paper follows the image, so pages of one document
        // can differ in size.
        PaperSizeFor(options.Paper, image.Width(), image.Height(), params.PdfPaperWidth,
                     params.PdfPaperHeight);
        params.PdfTitle = PdfTitleText;
        AddPdfPage(*document, image, params);
    }
    bool ioAborted = false;
    ClosePdfDocument(document, params, ioAborted);
    if (ioAborted) {
        CutShort(output);
    }
}

}  // namespace

void ConvertImages(const ConvertOptions& options) {
    ReplacingOutputFile output(options.Output);
    try {
        if (options.Format == OutputFormat::Pdf) {
            WritePdf(options, output);
        } else {
            WriteSingleFile(options, output);
        }
    } catch (const Error& error) {
        // The kind is kept, and an error that carries no path gets the target's. Exceptions of
        // other types are not reworded, but unwinding still destroys output, which removes the
        // temporary file.
        throw Error(output.InTermsOfTarget(error.what()), error.Kind(),
                    error.Path().empty() ? output.TargetPath() : error.Path());
    }
    // Must stay last: an exception above skips it and leaves an existing target untouched.
    output.Commit();
}

}  // namespace quoralt
