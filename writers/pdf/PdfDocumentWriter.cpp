/*
 * Turns raster pictures, with optional text, into a PDF file made of numbered objects. A document
 * starts with its catalog and shared resources, takes pictures one after another and is completed
 * by closing it. Each picture is split into sheets and strips; the strips are coded from the rows
 * in reading order, and their objects join a list whose order fixes the object numbers. References
 * are made from numbers worked out ahead, so objects have to be listed in just the order that was
 * counted. The page tree, the outline and the information dictionary are built at close, before
 * the cross-reference table is written.
 */
#include "writers/pdf/PdfDocumentWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "base/Error.h"
#include "image/WriteErrors.h"
#include "writers/jpeg/JpegWriter.h"
#include "writers/pdf/PdfDeflate.h"
#include "writers/pdf/PdfOutline.h"
#include "writers/pdf/PdfSheets.h"
#include "writers/pdf/WriteFailureWatch.h"

namespace quoralt {

namespace {

std::unique_ptr<PdfArrayObject> NewArray() { return std::make_unique<PdfArrayObject>(); }

// Hands ownership over without a copy; the argument is empty afterwards.
PdfObjectPtr Owned(std::unique_ptr<PdfObject> object) { return PdfObjectPtr(object.release()); }

// The page image as the stream's data, with the entries that describe its coding.
struct CodedImage {
    std::vector<std::uint8_t> Data;
    std::string Filter;  // empty: stored uncompressed
    // Uncompressed strips keep this default; the JPEG path sets its own value.
    std::string ColorSpace = "DeviceRGB";
};

// The next `count` rows of a source that is read top to bottom: one strip.
class StripRows : public RowSource {
public:
    StripRows(RowSource& rows, int count) : rows_(rows), count_(count) {}
    int Width() const override { return rows_.Width(); }
    int Height() const override { return count_; }
    bool RedFirst() const override { return rows_.RedFirst(); }
    // Rows are not counted here: reading more than Height() of them would take rows that belong to
    // the next strip.
    const std::uint8_t* NextRow() override { return rows_.NextRow(); }

private:
    RowSource& rows_;
    int count_;
};

// A row in the image's byte order, blue first.
void CopyRowBlueFirst(const std::uint8_t* row, bool redFirst, std::uint8_t* out, int width) {
    // With redFirst the bytes 10, 20, 30 come out as 30, 20, 10. row and out must be different
    // buffers, since out[0] is written before row[0] is read.
    for (int x = 0; x < width; ++x, row += 3, out += 3) {
        out[0] = redFirst ? row[2] : row[0];
        out[1] = row[1];
        out[2] = redFirst ? row[0] : row[2];
    }
}

// Codes one strip as a complete JPEG in memory and leaves the source at the first row of the next
// strip. A replaced encoder takes a whole image, so the strip is copied into a band first;
// WriteJpeg pulls the rows one at a time and needs no such copy.
CodedImage EncodeJpegImage(const PdfDocument& document, RowSource& rows, const PdfStrip& strip,
                           const ImageIoParams& params) {
    // The room reserved is a quarter of the three-byte pixels: 1000 x 1000 reserves 750,000 of
    // 3,000,000 bytes.
    MemoryOutputStream buffer;
    // A page of a capture codes to well under a quarter of its pixel bytes.
    buffer.Reserve(static_cast<std::size_t>(rows.Width()) * static_cast<std::size_t>(strip.Rows) * 3 / 4);
    StripRows stripRows(rows, strip.Rows);
    if (document.Seams.EncodeJpeg) {
        RasterImage band(rows.Width(), strip.Rows);
        for (int y = 0; y < strip.Rows; ++y) {
            CopyRowBlueFirst(stripRows.NextRow(), rows.RedFirst(), band.Row(y), band.Width());
        }
        document.Seams.EncodeJpeg(buffer, band, params);
    } else {
        WriteJpeg(buffer, stripRows, params);
    }
    CodedImage coded;
    coded.Data = buffer.TakeBytes();
    coded.Filter = "DCTDecode";
    // Has to agree with the number of components in the JPEG data: one for grey, three for
    // DeviceRGB.
    coded.ColorSpace = params.JpegColorSpace == JpegColorSpace::Grey ? "DeviceGray" : "DeviceRGB";
    return coded;
}

// Rows top first, red, green, blue.
CodedImage RawRgbImage(RowSource& rows, const PdfStrip& strip) {
    CodedImage coded;
    const std::size_t rowBytes = static_cast<std::size_t>(rows.Width()) * RasterImage::BytesPerPixel;
    coded.Data.resize(rowBytes * static_cast<std::size_t>(strip.Rows));
    std::uint8_t* out = coded.Data.data();
    for (int y = 0; y < strip.Rows; ++y, out += rowBytes) {
        // Red first is blue first with the ends swapped: the same copy serves both.
        CopyRowBlueFirst(rows.NextRow(), !rows.RedFirst(), out, rows.Width());
    }
    return coded;
}

// Takes exactly strip.Rows rows from the source on success, so strips have to be coded from top to
// bottom. The unsupported case throws before any row is read.
CodedImage CodePageImage(const PdfDocument& document, RowSource& rows, const PdfStrip& strip,
                         const ImageIoParams& params) {
    switch (params.PdfCompression) {
        case PdfCompression::Jpeg:
            return EncodeJpegImage(document, rows, strip, params);
        case PdfCompression::Lzw:
            throw Error("LZW compression of PDF page images is not supported", ErrorKind::Unsupported);
        default:
            return RawRgbImage(rows, strip);
    }
}

// A number of the content stream: whole numbers as before, others with four
// decimals at most, never in the user's locale.
std::string ContentNumber(double value) {
    const double rounded = std::round(value);
    if (std::fabs(value - rounded) < 1e-6) {
        // Within a millionth of a whole number no decimal point is written, so 595.0000001 gives
        // 595.
        return std::to_string(static_cast<std::int64_t>(rounded));
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string result = text;
    // snprintf follows the C locale, which may use a comma; PDF numbers take a point.
    if (const std::size_t comma = result.find(','); comma != std::string::npos) {
        result[comma] = '.';
    }
    // Only fractions get here, so the zeros cut are always decimals: 594.5 is printed as 594.5000
    // and ends as 594.5.
    result.erase(result.find_last_not_of('0') + 1);
    return result;
}

// An image fills the unit square, so the matrix scales it to the strip's size and moves it to X,
// Y. q and Q keep that matrix from adding up with the next strip's. Image 1 at 595 x 842 in the
// corner gives the matrix "595 0 0 842 0 0 cm" and then "/lm1 Do".
std::string StripDrawing(const PdfStrip& strip, std::size_t imageNumber) {
    return "q\n" + ContentNumber(strip.Width) + " 0 0 " + ContentNumber(strip.Height) + " " +
           ContentNumber(strip.X) + " " + ContentNumber(strip.Y) + " cm\n/lm" + std::to_string(imageNumber) +
           " Do\nQ";
}

// Needs the XObject entry that CreatePdfDocument makes: the index found is used unchecked, and the
// value is taken to be a dictionary.
PdfDictionaryObject& XObjectsOf(PdfDictionaryObject& resources) {
    return static_cast<PdfDictionaryObject&>(
        *resources.ValueAt(static_cast<std::size_t>(resources.Find("XObject"))));
}

std::string CreationDate(const LocalDateTime& t) {
    char text[64];
    // Zero padding keeps each field at its fixed place, so a month of 9 is written as 09. No zone
    // offset follows, as the clock gives none.
    std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                  t.Second);
    return text;
}

std::unique_ptr<PdfDictionaryObject> InformationDictionary(const ImageIoParams& params, const Clock& clock) {
    auto info = std::make_unique<PdfDictionaryObject>();
    const std::pair<const char*, const std::string*> fields[] = {
        {"Title", &params.PdfTitle},       {"Author", &params.PdfAuthor},   {"Subject", &params.PdfSubject},
        {"Keywords", &params.PdfKeywords}, {"Creator", &params.PdfCreator}, {"Producer", &params.PdfProducer},
    };
    for (const auto& [key, value] : fields) {
        // An empty string leaves its key out of the dictionary altogether.
        if (!value->empty()) {
            info->Append(key, PdfString(*value));
        }
    }
    info->Append("CreationDate", PdfString(CreationDate(clock.Now())));
    return info;
}

// Makes a flat tree: one root with every page as its direct child. The document lists the root
// only by a plain pointer, so the caller must keep the returned object until the file is written.
// It also adds an entry to the catalog and to each page, which ClosePdfDocument takes back when
// closing fails.
std::unique_ptr<PdfDictionaryObject> PageTree(PdfDocument& document) {
    auto root = std::make_unique<PdfDictionaryObject>();
    // Listed first, since the references below need the root's number.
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

// With WriteAsAdded: the page's images and contents, the bulk of it, go to the file now
// and leave memory. Page dictionaries wait for their parent, which is made at close.
void WritePageData(PdfDocument& document, std::size_t firstImage, std::size_t firstContent) {
    // Images and contents are kept in two lists, but their numbers interleave. Two sheets of one
    // image each, added to a new document, give images 3 and 6 and contents 4 and 7, collected as
    // 3, 6, 4, 7 and sorted to 3, 4, 6, 7.
    std::vector<PdfStreamObject*> streams;
    for (std::size_t i = firstImage; i < document.Images.size(); ++i) {
        streams.push_back(document.Images[i].get());
    }
    for (std::size_t i = firstContent; i < document.Contents.size(); ++i) {
        streams.push_back(document.Contents[i].get());
    }
    // In number order, as the file would hold them otherwise.
    std::sort(streams.begin(), streams.end(),
              [](const PdfObject* a, const PdfObject* b) { return a->ObjectNumber < b->ObjectNumber; });
    WriteFailureWatch output(*document.Output);
    PdfWriteObjects(output, std::vector<PdfObject*>(streams.begin(), streams.end()));
    for (PdfStreamObject* stream : streams) {
        // clear alone would keep the capacity; the objects themselves stay, because the
        // cross-reference table still needs them at close.
        stream->Data.clear();
        stream->Data.shrink_to_fit();
    }
    // Flushed before the check, so that a failure in the flush is reported too.
    output.Flush();
    if (output.Failed()) {
        throw ShortWriteError(document.Output->FullPath(), output.SavedErrno());
    }
}

// The text font's name in the shared resources.
constexpr char TextFontName[] = "F1";

// Works on document.Objects, so it has to run before AddPdfPage derives numbers from that list's
// size. TextFont is set last and is what AddPdfPage tests to add the font only once.
void AddTextFont(PdfDocument& document) {
    auto font = std::make_unique<PdfTextFont>(document.Objects);
    auto fonts = std::make_unique<PdfDictionaryObject>();
    fonts->Append(TextFontName, PdfRef(font->ObjectNumber()));
    document.Resources->Append("Font", Owned(std::move(fonts)));
    document.TextFont = std::move(font);
}

// The sheet's drawing; with invisible text on it, the whole stream is compressed,
// since the words take far more room than the drawing of the picture.
std::unique_ptr<PdfStreamObject> SheetContent(const std::string& drawing, const PdfPageTextParts& text,
                                              std::size_t sheet) {
    // Layers may hold fewer entries than there are sheets, none at all without text; such a sheet
    // keeps its plain drawing.
    if (sheet >= text.Layers.size() || text.Layers[sheet].empty()) {
        return std::make_unique<PdfStreamObject>(drawing.data(), drawing.size());
    }
    // The line break keeps the drawing's closing Q apart from the first operator of the text.
    auto content = std::make_unique<PdfStreamObject>(PdfDeflate(drawing + "\n" + text.Layers[sheet]));
    content->Dictionary->Append("Filter", PdfName("FlateDecode"));
    return content;
}

}  // namespace

// The order of the calls fixes the numbers: the catalog is listed first and becomes object 1, the
// resources become object 2.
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
    // Empty for now, but it must exist: AddPdfPage looks it up to enter each image's name.
    document->Resources->Append("XObject", Owned(std::make_unique<PdfDictionaryObject>()));
    PdfAddObject(document->Objects, document->Resources.get());
    // Page data will follow directly, so the header has to be in the file before the first page.
    // Otherwise ClosePdfDocument writes it.
    if (document->Seams.WriteAsAdded) {
        PdfWriteHeader(*document->Output);
    }
    return document;
}

void AddPdfPage(PdfDocument& document, const RasterImage& image, ImageIoParams& params,
                const PageText* text) {
    ImageRows rows(image);
    AddPdfPage(document, rows, params, text);
}

// Works in two halves. The first plans the sheets, codes the strips, builds the text and prepares
// all objects in local lists, using object numbers predicted from the size of document.Objects.
// The second moves them into the document. The predictions come true only if the second half lists
// the objects in the predicted order: for each sheet its images, its content and its page, then
// all links. A change to one half needs the same change in the other.
void AddPdfPage(PdfDocument& document, RowSource& image, ImageIoParams& params, const PageText* text) {
    // Comes before the paper check, so an empty image returns quietly even with a bad page size
    // and leaves params untouched.
    if (image.Width() <= 0 || image.Height() <= 0) {
        return;
    }
    // A page without area has nowhere to draw the image: refused before any object exists.
    if (params.PdfPaperWidth <= 0 || params.PdfPaperHeight <= 0) {
        throw Error("The PDF page size must be at least 1 x 1 points", ErrorKind::InvalidInput);
    }
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    const std::vector<PdfSheet> sheets = PlanPdfSheets(image.Width(), image.Height(), params.PdfPaperWidth,
                                                       params.PdfPaperHeight, params.PdfContinueLongPages);
    // Coded first: when the encoder fails, no object of the page exists yet.
    std::vector<CodedImage> coded;
    // The source only moves forward, so the strips are coded in the order of the plan. The same
    // order pairs them with their sheets again further down.
    for (const PdfSheet& sheet : sheets) {
        for (const PdfStrip& strip : sheet.Strips) {
            coded.push_back(CodePageImage(document, image, strip, params));
        }
    }

    // Only words need the font; text that has just links or anchors adds none, and BuildPageText
    // then gets a null font.
    if (text != nullptr && !text->Words.empty() && !document.TextFont) {
        AddTextFont(document);
    }
    // Every sheet's page number is known before any object is made: links may lead to a later sheet.
    std::vector<std::int32_t> pageNumbers;
    std::size_t objectCount = 0;
    for (const PdfSheet& sheet : sheets) {
        // The 2 stands for the content and the page dictionary, the page being the last object of
        // its sheet. With 2 objects listed and sheets of 1 and 2 strips, the sums are 3 and 7 and
        // the pages become objects 5 and 9.
        objectCount += sheet.Strips.size() + 2;
        pageNumbers.push_back(static_cast<std::int32_t>(document.Objects.size() + objectCount));
    }
    PdfPlacedPicture placed{MapSheets(sheets, image.Width()), pageNumbers, {}};
    PdfPageTextParts textParts;
    if (text != nullptr) {
        // The last argument is the place, counted from 1, that this picture's first sheet takes
        // among the document's pages.
        textParts = BuildPageText(*text, placed.Sheets, pageNumbers, document.TextFont.get(), TextFontName,
                                  static_cast<std::int32_t>(document.Pages.size() + 1));
        for (const PageAnchor& anchor : text->Anchors) {
            placed.Anchors.emplace(anchor.Name, anchor.Row);  // the first of a name, as a browser takes it
        }
    }
    std::size_t linkCount = 0;
    for (const auto& links : textParts.Links) {
        linkCount += links.size();
    }

    // Room first, so the page goes in whole or not at all.
    objectCount += linkCount;
    document.Annotations.reserve(document.Annotations.size() + linkCount);
    document.Outline.reserve(document.Outline.size() + textParts.Outline.size());
    PdfDictionaryObject& xObjects = XObjectsOf(*document.Resources);
    document.Objects.reserve(document.Objects.size() + objectCount);
    document.Images.reserve(document.Images.size() + coded.size());
    document.Contents.reserve(document.Contents.size() + sheets.size());
    document.Pages.reserve(document.Pages.size() + sheets.size());
    document.Pictures.reserve(document.Pictures.size() + 1);
    xObjects.Entries.reserve(xObjects.Entries.size() + coded.size());

    // Objects of one sheet, numbered as listed: its images, its content, its page.
    std::vector<std::unique_ptr<PdfStreamObject>> images;
    std::vector<std::pair<std::string, PdfObjectPtr>> names;
    std::vector<std::unique_ptr<PdfStreamObject>> contents;
    std::vector<std::unique_ptr<PdfDictionaryObject>> pages;
    // Runs through the sheets' objects in the order in which they are listed later.
    auto nextNumber = static_cast<std::int32_t>(document.Objects.size() + 1);
    // The first number behind the last sheet. With 2 objects listed, 7 for the sheets and 3 links,
    // objectCount is 10 and the links start at 2 + 10 - 3 + 1 = 10, right after page object 9.
    auto nextLinkNumber = static_cast<std::int32_t>(document.Objects.size() + objectCount - linkCount + 1);
    std::size_t sheetIndex = 0;
    // Counts over the whole document, not per page: all pages share one XObject dictionary, so a
    // count that restarted would use the same name twice.
    std::size_t imageIndex = document.Images.size();
    auto codedImage = coded.begin();
    for (const PdfSheet& sheet : sheets) {
        std::string content;
        for (const PdfStrip& strip : sheet.Strips) {
            CodedImage& data = *codedImage++;
            auto imageObject = std::make_unique<PdfStreamObject>(std::move(data.Data));
            PdfDictionaryObject& imageEntries = *imageObject->Dictionary;
            if (!data.Filter.empty()) {
                imageEntries.Append("Filter", PdfName(data.Filter));
            }
            imageEntries.Append("ColorSpace", PdfName(data.ColorSpace));
            imageEntries.Append("BitsPerComponent", PdfNumber(8));
            // Put at the front, so that Type and Subtype come before the entries already there.
            imageEntries.Insert(0, "Type", PdfName("XObject"));
            imageEntries.Insert(1, "Subtype", PdfName("Image"));
            imageEntries.Append("Width", PdfNumber(image.Width()));
            // The strip's own rows, not the picture's height, since each strip is a separate
            // image.
            imageEntries.Append("Height", PdfNumber(strip.Rows));
            ++imageIndex;
            names.emplace_back("lm" + std::to_string(imageIndex), PdfRef(nextNumber++));
            images.push_back(std::move(imageObject));
            content += (content.empty() ? "" : "\n") + StripDrawing(strip, imageIndex);
        }
        contents.push_back(SheetContent(content, textParts, sheetIndex));
        // This number and the one skipped next must follow the sheet's images, so that the page
        // ends up with the number already given out in pageNumbers.
        const std::int32_t contentNumber = nextNumber++;
        ++nextNumber;  // the page dictionary

        auto mediaBox = NewArray();
        mediaBox->Append(PdfNumber(0));
        mediaBox->Append(PdfNumber(0));
        mediaBox->Append(PdfNumber(sheet.Width));
        mediaBox->Append(PdfNumber(sheet.Height));
        auto page = std::make_unique<PdfDictionaryObject>();
        page->Append("Type", PdfName("Page"));
        page->Append("Resources", PdfRef(document.Resources->ObjectNumber));
        page->Append("MediaBox", Owned(std::move(mediaBox)));
        page->Append("Contents", PdfRef(contentNumber));
        // Links may be shorter than the list of sheets; a sheet without links gets no Annots
        // entry.
        if (sheetIndex < textParts.Links.size() && !textParts.Links[sheetIndex].empty()) {
            auto annotations = NewArray();
            for (std::size_t i = 0; i < textParts.Links[sheetIndex].size(); ++i) {
                annotations->Append(PdfRef(nextLinkNumber++));
            }
            page->Append("Annots", Owned(std::move(annotations)));
        }
        pages.push_back(std::move(page));
        ++sheetIndex;
    }

    // Taken before the lists grow, so that WritePageData finds only the streams of this picture.
    const std::size_t firstImage = document.Images.size();
    const std::size_t firstContent = document.Contents.size();
    auto nextImage = images.begin();
    auto name = names.begin();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        for (std::size_t s = 0; s < sheets[i].Strips.size(); ++s) {
            // Listed while the local list still owns the object; moving the unique_ptr afterwards
            // does not move the object, so the listed pointer stays valid.
            PdfAddObject(document.Objects, nextImage->get());
            document.Images.push_back(std::move(*nextImage++));
            xObjects.Append(std::move(name->first), std::move(name->second));
            ++name;
        }
        PdfAddObject(document.Objects, contents[i].get());
        document.Contents.push_back(std::move(contents[i]));
        PdfAddObject(document.Objects, pages[i].get());
        document.Pages.push_back(std::move(pages[i]));
    }
    // Sheet by sheet, in the order in which the Annots entries were numbered.
    for (auto& links : textParts.Links) {
        for (auto& link : links) {
            PdfAddObject(document.Objects, link.get());
            document.Annotations.push_back(std::move(link));
        }
    }
    std::move(textParts.Outline.begin(), textParts.Outline.end(), std::back_inserter(document.Outline));
    document.Pictures.push_back(std::move(placed));
    if (document.Seams.WriteAsAdded) {
        WritePageData(document, firstImage, firstContent);
    }
}

// Completes the object list first and writes afterwards, since the cross-reference table covers
// every object. Until the output has proved good, any exception leaves through Undo, which
// shortens the lists to the sizes noted here.
void ClosePdfDocument(std::unique_ptr<PdfDocument>& document, const ImageIoParams& params) {
    if (!document) {
        return;
    }
    PdfDocument& closing = *document;
    // What closing adds to the tree is taken back when it fails, so that the document
    // can be closed again later and no page is lost.
    const std::size_t listed = closing.Objects.size();
    const std::size_t catalogEntries = closing.Catalog->Entries.size();
    // Noted page by page, because the page tree adds a Parent entry to each; a second attempt
    // would otherwise add it again.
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
        // Runs after the page tree, the outline and the information dictionary are gone, as they
        // are declared later. The object list may then hold pointers to freed objects, which is
        // why they are only dropped here and not followed.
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

    // Has to wait until close, as a link may lead to a picture that was added after it.
    if (closing.Seams.LinkTargets) {
        JumpWithinDocument(closing, closing.Seams.LinkTargets);
    }
    // The tree, the outline and the information dictionary are owned by these locals and only
    // listed in Objects, so they must live until the last write.
    const std::unique_ptr<PdfDictionaryObject> pageTree = PageTree(closing);
    const PdfOutlineObjects outline = BuildPdfOutline(closing.Outline, closing.Objects);
    // Without a root the catalog gets neither entry.
    if (outline.Root) {
        closing.Catalog->Append("Outlines", PdfRef(outline.Root->ObjectNumber));
        closing.Catalog->Append("PageMode", PdfName("UseOutlines"));
    }
    if (closing.TextFont) {
        closing.TextFont->Finish();
    }
    const SystemClock systemClock;
    const Clock& clock = closing.Seams.Clock ? *closing.Seams.Clock : systemClock;
    const std::unique_ptr<PdfDictionaryObject> info = InformationDictionary(params, clock);
    PdfAddObject(closing.Objects, info.get());

    FileOutputStream& file = *closing.Output;
    WriteFailureWatch output(file);
    if (closing.Seams.WriteAsAdded) {
        // The pages' data is in the file already (written objects have an offset).
        std::vector<PdfObject*> rest;
        // A written object cannot have offset 0, because the header stands before it in the file.
        std::copy_if(closing.Objects.begin(), closing.Objects.end(), std::back_inserter(rest),
                     [](const PdfObject* object) { return object->Offset == 0; });
        PdfWriteObjects(output, rest);
    } else {
        file.Restart();  // a second attempt writes the whole file again
        PdfWriteHeader(output);
        PdfWriteObjects(output, closing.Objects);
    }
    // Gets the full list in both cases, since objects written earlier need their table entries
    // too.
    PdfWriteXrefAndTrailer(output, closing.Objects, *info);
    output.Flush();
    if (output.Failed()) {
        throw ShortWriteError(file.FullPath(), output.SavedErrno());
    }
    // Set only after the flush has been checked, and before the reset below: Undo's destructor
    // still runs when this function ends, and Done makes it return without touching the document,
    // which is freed by then.
    undo.Done = true;
    file.Close();
    document.reset();
}

}  // namespace quoralt
