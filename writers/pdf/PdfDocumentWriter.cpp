#include "writers/pdf/PdfDocumentWriter.h"

#include <algorithm>
#include <cstdio>

#include "base/Error.h"
#include "writers/jpeg/JpegWriter.h"
#include "writers/pdf/WriteFailureWatch.h"

namespace quoralt {

namespace {

constexpr std::uint8_t JpegCompression = 4;
constexpr std::uint8_t LzwCompression = 5;
constexpr std::uint8_t GreyJpegColorSpace = 1;

std::unique_ptr<PdfArrayObject> NewArray() { return std::make_unique<PdfArrayObject>(); }

PdfObjectPtr Owned(std::unique_ptr<PdfObject> object) { return PdfObjectPtr(object.release()); }

// The page image as the stream's data, with the entries that describe its coding.
struct CodedImage {
    std::vector<std::uint8_t> Data;
    std::string Filter;  // empty: stored uncompressed
    std::string ColorSpace = "DeviceRGB";
};

CodedImage EncodeJpegImage(const PdfDocument& document, const RasterImage& image,
                           const ImageIoParams& params) {
    MemoryOutputStream buffer;
    bool ioAborted = false;
    if (document.Seams.EncodeJpeg) {
        document.Seams.EncodeJpeg(buffer, image, params, ioAborted);
    } else {
        WriteJpeg(buffer, image, params, ioAborted);
    }
    if (ioAborted) {
        // A half-coded image would make a page that no reader shows.
        throw Error("The page image could not be JPEG-compressed", ErrorKind::BadData);
    }
    CodedImage coded;
    coded.Data = buffer.TakeBytes();
    coded.Filter = "DCTDecode";
    coded.ColorSpace = params.JpegColorSpace == GreyJpegColorSpace ? "DeviceGray" : "DeviceRGB";
    return coded;
}

// Rows top first, red, green, blue.
CodedImage RawRgbImage(const RasterImage& image) {
    CodedImage coded;
    coded.Data.resize(image.RowBytes() * static_cast<std::size_t>(image.Height()));
    std::uint8_t* out = coded.Data.data();
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* pixel = image.Row(y);
        for (int x = 0; x < image.Width(); ++x, pixel += RasterImage::BytesPerPixel) {
            *out++ = pixel[2];
            *out++ = pixel[1];
            *out++ = pixel[0];
        }
    }
    return coded;
}

CodedImage CodePageImage(const PdfDocument& document, const RasterImage& image, const ImageIoParams& params) {
    switch (params.PdfCompression) {
        case JpegCompression:
            return EncodeJpegImage(document, image, params);
        case LzwCompression:
            throw Error("LZW compression of PDF page images is not supported", ErrorKind::Unsupported);
        default:
            return RawRgbImage(image);
    }
}

std::string ContentText(PdfPlacedSize placed, std::int32_t pageHeight, std::size_t pageNumber) {
    const std::int64_t bottom = static_cast<std::int64_t>(pageHeight) - placed.Height;
    return "q\n" + std::to_string(placed.Width) + " 0 0 " + std::to_string(placed.Height) + " 0 " +
           std::to_string(bottom) + " cm\n/lm" + std::to_string(pageNumber) + " Do\nQ";
}

PdfDictionaryObject& XObjectsOf(PdfDictionaryObject& resources) {
    return static_cast<PdfDictionaryObject&>(
        *resources.ValueAt(static_cast<std::size_t>(resources.Find("XObject"))));
}

std::string CreationDate(const PdfLocalDateTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                  t.Second);
    return text;
}

std::unique_ptr<PdfDictionaryObject> InformationDictionary(const ImageIoParams& params,
                                                           const PdfClock& clock) {
    auto info = std::make_unique<PdfDictionaryObject>();
    const std::pair<const char*, const std::string*> fields[] = {
        {"Title", &params.PdfTitle},       {"Author", &params.PdfAuthor},   {"Subject", &params.PdfSubject},
        {"Keywords", &params.PdfKeywords}, {"Creator", &params.PdfCreator}, {"Producer", &params.PdfProducer},
    };
    for (const auto& [key, value] : fields) {
        if (!value->empty()) {
            info->Append(key, PdfString(*value));
        }
    }
    info->Append("CreationDate", PdfString(CreationDate(clock.Now())));
    return info;
}

std::unique_ptr<PdfDictionaryObject> PageTree(PdfDocument& document) {
    auto root = std::make_unique<PdfDictionaryObject>();
    PdfAddObject(document.Objects, root.get());
    root->Append("Type", PdfName("Pages"));
    auto kids = NewArray();
    for (const auto& page : document.Pages) {
        kids->Append(PdfRef(page->ObjectNumber));
        page->Append("Parent", PdfRef(root->ObjectNumber));
    }
    root->Append("Kids", Owned(std::move(kids)));
    root->Append("Count", PdfNumber(static_cast<double>(document.Pages.size())));
    document.Catalog->Append("Pages", PdfRef(root->ObjectNumber));
    return root;
}

}  // namespace

std::unique_ptr<PdfDocument> CreatePdfDocument(const std::string& fileName, PdfDocumentSeams seams) {
    auto document = std::make_unique<PdfDocument>();
    document->Output = std::make_unique<FileOutputStream>(fileName);
    document->Seams = std::move(seams);

    document->Catalog = std::make_unique<PdfDictionaryObject>();
    document->Catalog->Append("Type", PdfName("Catalog"));
    PdfAddObject(document->Objects, document->Catalog.get());

    document->Resources = std::make_unique<PdfDictionaryObject>();
    document->Resources->Shared = true;
    auto procSet = NewArray();
    procSet->Append(PdfName("PDF"));
    procSet->Append(PdfName("ImageB"));
    document->Resources->Append("ProcSet", Owned(std::move(procSet)));
    document->Resources->Append("XObject", Owned(std::make_unique<PdfDictionaryObject>()));
    PdfAddObject(document->Objects, document->Resources.get());
    return document;
}

void AddPdfPage(PdfDocument& document, const RasterImage& image, ImageIoParams& params) {
    if (image.Empty()) {
        return;
    }
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    // Coded first: when the encoder fails, no object of the page exists yet.
    CodedImage coded = CodePageImage(document, image, params);

    auto imageObject = std::make_unique<PdfStreamObject>(std::move(coded.Data));
    PdfDictionaryObject& imageEntries = *imageObject->Dictionary;
    if (!coded.Filter.empty()) {
        imageEntries.Append("Filter", PdfName(coded.Filter));
    }
    imageEntries.Append("ColorSpace", PdfName(coded.ColorSpace));
    imageEntries.Append("BitsPerComponent", PdfNumber(8));
    imageEntries.Insert(0, "Type", PdfName("XObject"));
    imageEntries.Insert(1, "Subtype", PdfName("Image"));
    imageEntries.Append("Width", PdfNumber(image.Width()));
    imageEntries.Append("Height", PdfNumber(image.Height()));

    // Numbers the three objects will get when listed: image, content, page.
    const auto imageNumber = static_cast<std::int32_t>(document.Objects.size() + 1);
    const std::int32_t contentNumber = imageNumber + 1;
    const std::size_t pageNumber = document.Images.size() + 1;

    const std::int32_t pageWidth = params.PdfPaperWidth;
    const std::int32_t pageHeight = params.PdfPaperHeight;
    const PdfPlacedSize placed = FitImageToPage(image.Width(), image.Height(), pageWidth, pageHeight);
    const std::string content = ContentText(placed, pageHeight, pageNumber);
    auto contentObject = std::make_unique<PdfStreamObject>(content.data(), content.size());

    auto mediaBox = NewArray();
    mediaBox->Append(PdfNumber(0));
    mediaBox->Append(PdfNumber(0));
    mediaBox->Append(PdfNumber(pageWidth));
    mediaBox->Append(PdfNumber(pageHeight));
    auto page = std::make_unique<PdfDictionaryObject>();
    page->Append("Type", PdfName("Page"));
    page->Append("Resources", PdfRef(document.Resources->ObjectNumber));
    page->Append("MediaBox", Owned(std::move(mediaBox)));
    page->Append("Contents", PdfRef(contentNumber));

    // Room first, so the page goes in whole or not at all.
    PdfDictionaryObject& xObjects = XObjectsOf(*document.Resources);
    PdfObjectPtr imageRef = PdfRef(imageNumber);
    std::string imageName = "lm" + std::to_string(pageNumber);
    document.Objects.reserve(document.Objects.size() + 3);
    document.Images.reserve(document.Images.size() + 1);
    document.Contents.reserve(document.Contents.size() + 1);
    document.Pages.reserve(document.Pages.size() + 1);
    xObjects.Entries.reserve(xObjects.Entries.size() + 1);

    PdfAddObject(document.Objects, imageObject.get());
    document.Images.push_back(std::move(imageObject));
    PdfAddObject(document.Objects, contentObject.get());
    document.Contents.push_back(std::move(contentObject));
    xObjects.Append(std::move(imageName), std::move(imageRef));
    PdfAddObject(document.Objects, page.get());
    document.Pages.push_back(std::move(page));
}

void ClosePdfDocument(std::unique_ptr<PdfDocument>& document, const ImageIoParams& params) {
    bool ioAborted = false;
    ClosePdfDocument(document, params, ioAborted);
}

void ClosePdfDocument(std::unique_ptr<PdfDocument>& document, const ImageIoParams& params, bool& ioAborted) {
    ioAborted = false;
    if (!document) {
        return;
    }
    PdfDocument& closing = *document;
    // What closing adds to the tree is taken back when it fails, so that the document
    // can be closed again later and no page is lost.
    const std::size_t listed = closing.Objects.size();
    const std::size_t catalogEntries = closing.Catalog->Entries.size();
    std::vector<std::size_t> pageEntries;
    pageEntries.reserve(closing.Pages.size());
    for (const auto& page : closing.Pages) {
        pageEntries.push_back(page->Entries.size());
    }
    struct Undo {
        PdfDocument& Document;
        std::size_t Listed;
        std::size_t CatalogEntries;
        const std::vector<std::size_t>& PageEntries;
        bool Done = false;
        ~Undo() {
            if (Done) {
                return;
            }
            const auto cut = [](auto& list, std::size_t size) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(std::min(size, list.size())),
                           list.end());
            };
            cut(Document.Objects, Listed);
            cut(Document.Catalog->Entries, CatalogEntries);
            for (std::size_t i = 0; i < Document.Pages.size(); ++i) {
                cut(Document.Pages[i]->Entries, PageEntries[i]);
            }
        }
    } undo{closing, listed, catalogEntries, pageEntries};

    const std::unique_ptr<PdfDictionaryObject> pageTree = PageTree(closing);
    const SystemPdfClock systemClock;
    const PdfClock& clock = closing.Seams.Clock ? *closing.Seams.Clock : systemClock;
    const std::unique_ptr<PdfDictionaryObject> info = InformationDictionary(params, clock);
    PdfAddObject(closing.Objects, info.get());

    FileOutputStream& file = *closing.Output;
    file.Seek(0);  // a second attempt writes the whole file again
    WriteFailureWatch output(file);
    PdfWriteHeader(output);
    PdfWriteObjects(output, closing.Objects);
    PdfWriteXrefAndTrailer(output, closing.Objects, *info);
    if (output.Failed()) {
        ioAborted = true;
        throw Error("Cannot write file \"" + file.FullPath() + "\". " + output.Reason(),
                    ErrorKind::FileAccess, file.FullPath());
    }
    undo.Done = true;
    file.Close();
    document.reset();
}

}  // namespace quoralt
