/*
 * Builds PDF documents page by page and checks the finished file as text, down to object numbers,
 * byte offsets and exact error messages. A test creates a document, adds pages with AddPdfPage and
 * closes it; the fixture's Close then reads the file back, since nothing reaches the disk before
 * that step. A fake JPEG encoder and a fixed creation date make the output repeatable. The
 * fixture's parameters are shared by adding and closing, so a test changes them between calls to
 * show when each value is read. Other tests cover refused pages, uncreatable files and closing
 * again after a failed write.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/Error.h"
#include "tests/writers_pdf/PdfTestDoubles.h"
#include "tests/writers_pdf/PdfTestSupport.h"
#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt {
namespace {

using testing::FakeJpegBytes;
using testing::FakeJpegEncoder;
using testing::FakeSeams;
using testing::ProgramPdfParams;
using testing::ReadWholeFile;
using testing::TempFolder;

class PdfDocumentTest : public ::testing::Test {
protected:
    // Remembers the path in fileName_ for Close and for the size checks, so a test works with one
    // document at a time.
    std::unique_ptr<PdfDocument> Create(const std::string& name = "out.pdf") {
        fileName_ = folder_.File(name);
        return CreatePdfDocument(fileName_, FakeSeams(encoder_));
    }
    // Takes the pointer by reference because a successful close resets it to null. The file is
    // read only afterwards, when its contents are complete.
    std::string Close(std::unique_ptr<PdfDocument>& document) {
        ClosePdfDocument(document, params_);
        return ReadWholeFile(fileName_);
    }

    TempFolder folder_;
    std::string fileName_;
    FakeJpegEncoder encoder_;
    ImageIoParams params_ = ProgramPdfParams();
};

TEST_F(PdfDocumentTest, WorkedExampleIsExactByteForByte) {
    // Maps image width to the length of the fake JPEG data. The two pages thus get streams of 1000
    // and 500 bytes, and the offsets below can be worked out by hand.
    encoder_.SizeForWidth = {{2380, 1000}, {1190, 500}};
    auto document = Create();
    AddPdfPage(*document, RasterImage(2380, 1684), params_);
    AddPdfPage(*document, RasterImage(1190, 595), params_);
    const std::string file = Close(document);

    // Objects 1 and 2 are the catalog and the shared resources. Each page adds image, content and
    // page objects (3 to 5, then 6 to 8), and closing adds the page tree as 9 and the information
    // as 10. The first image is scaled by 595 / 2380 = 0.25 to 595 x 421 and lifted by 842 - 421 =
    // 421. The second is scaled by 0.5, its height of 297.5 is cut to 297, and it is lifted by
    // 545. The content length of 32 leaves out the line break before "endstream".
    const std::string expected =
        std::string("%PDF-1.4\n%\xC8\xD2\xF0\xFE\n") +
        "1 0 obj\n<< /Type /Catalog\n/Pages 9 0 R\n>>\nendobj\n"
        "2 0 obj\n<< /ProcSet [/PDF /ImageB ]\n/XObject << /lm1 3 0 R\n/lm2 6 0 R\n>>\n>>\nendobj\n"
        "3 0 obj\n<< /Type /XObject\n/Subtype /Image\n/Length 1000\n/Filter /DCTDecode\n/ColorSpace "
        "/DeviceRGB\n"
        "/BitsPerComponent 8\n/Width 2380\n/Height 1684\n>>\nstream\n" +
        FakeJpegBytes(1000, static_cast<std::uint8_t>(2380)) +
        "\nendstream\nendobj\n"
        "4 0 obj\n<< /Length 32\n>>\nstream\nq\n595 0 0 421 0 421 cm\n/lm1 Do\nQ\nendstream\nendobj\n"
        "5 0 obj\n<< /Type /Page\n/Resources 2 0 R\n/MediaBox [0 0 595 842 ]\n/Contents 4 0 R\n/Parent 9 0 "
        "R\n>>\n"
        "endobj\n"
        "6 0 obj\n<< /Type /XObject\n/Subtype /Image\n/Length 500\n/Filter /DCTDecode\n/ColorSpace "
        "/DeviceRGB\n"
        "/BitsPerComponent 8\n/Width 1190\n/Height 595\n>>\nstream\n" +
        FakeJpegBytes(500, static_cast<std::uint8_t>(1190)) +
        "\nendstream\nendobj\n"
        "7 0 obj\n<< /Length 32\n>>\nstream\nq\n595 0 0 297 0 545 cm\n/lm2 Do\nQ\nendstream\nendobj\n"
        "8 0 obj\n<< /Type /Page\n/Resources 2 0 R\n/MediaBox [0 0 595 842 ]\n/Contents 7 0 R\n/Parent 9 0 "
        "R\n>>\n"
        "endobj\n"
        "9 0 obj\n<< /Type /Pages\n/Kids [5 0 R 8 0 R ]\n/Count 2\n>>\nendobj\n"
        "10 0 obj\n<< /Title (Webpage snapshot by Orvessa Quoralt)\n/Creator (Orvessa Quoralt)\n"
        "/Producer (Orvessa Quoralt v1.2)\n/CreationDate (D:20240131235959)\n>>\nendobj\n"
        "xref\n0 11\n0000000000 65535 f \n"
        "0000000015 00000 n \n0000000064 00000 n \n0000000147 00000 n \n0000001317 00000 n \n"
        "0000001399 00000 n \n0000001504 00000 n \n0000002172 00000 n \n0000002254 00000 n \n"
        "0000002359 00000 n \n0000002423 00000 n \n"
        "trailer\n<< /Size 11\n/Root 1 0 R\n/Info 10 0 R\n>>\nstartxref\n2583\n%%EOF\n";
    EXPECT_EQ(file, expected);
    // The same number must stand after "startxref", because a reader finds the table through it.
    EXPECT_EQ(file.find("xref\n0 11"), 2583U);
    // Each listed offset is where its "N 0 obj" line really is.
    const std::vector<std::size_t> offsets = {15, 64, 147, 1317, 1399, 1504, 2172, 2254, 2359, 2423};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // The compared length is the digits of the number plus the 6 characters of " 0 obj", so
        // object 10 compares 8 characters.
        EXPECT_EQ(
            file.compare(offsets[i], std::to_string(i + 1).size() + 6, std::to_string(i + 1) + " 0 obj"), 0)
            << "object " << i + 1;
    }
    // One entry per page shows that each image was encoded once, with the quality from the
    // parameters.
    EXPECT_EQ(*encoder_.QualitiesSeen, (std::vector<int>{params_.JpegQuality, params_.JpegQuality}));
}

TEST_F(PdfDocumentTest, FileExistsAndStaysEmptyUntilClosed) {
    auto document = Create();
    ASSERT_TRUE(std::filesystem::exists(fileName_));
    EXPECT_EQ(std::filesystem::file_size(fileName_), 0U);
    AddPdfPage(*document, RasterImage(10, 10), params_);
    EXPECT_EQ(std::filesystem::file_size(fileName_), 0U);
    // Two objects exist from the start, and a page adds three. The page tree and the information
    // are not there until closing.
    EXPECT_EQ(document->Objects.size(), 5U);
    Close(document);
    EXPECT_EQ(document, nullptr);
    EXPECT_GT(std::filesystem::file_size(fileName_), 0U);
}

TEST_F(PdfDocumentTest, CreateReplacesAnExistingFile) {
    { std::ofstream(folder_.File("old.pdf")) << "old content that is longer than nothing"; }
    auto document = Create("old.pdf");
    // The old content is gone as soon as the document is created, even though this one is never
    // closed.
    EXPECT_EQ(std::filesystem::file_size(fileName_), 0U);
}

TEST_F(PdfDocumentTest, DocumentWithoutPagesHasFourObjects) {
    auto document = Create();
    const std::string file = Close(document);
    // Cuts out the part between the 15-byte header and the cross-reference table. The first "xref"
    // is the table itself, since "startxref" comes after it.
    const std::string body = file.substr(15, file.find("xref") - 15);
    EXPECT_EQ(body,
              "1 0 obj\n<< /Type /Catalog\n/Pages 3 0 R\n>>\nendobj\n"
              "2 0 obj\n<< /ProcSet [/PDF /ImageB ]\n/XObject << >>\n>>\nendobj\n"
              "3 0 obj\n<< /Type /Pages\n/Kids []\n/Count 0\n>>\nendobj\n"
              "4 0 obj\n<< /Title (Webpage snapshot by Orvessa Quoralt)\n/Creator (Orvessa Quoralt)\n"
              "/Producer (Orvessa Quoralt v1.2)\n/CreationDate (D:20240131235959)\n>>\nendobj\n");
    // The table counts the four objects plus the free entry for object 0, hence 5 here and in
    // /Size.
    EXPECT_NE(file.find("xref\n0 5\n"), std::string::npos);
    EXPECT_NE(file.find("<< /Size 5\n/Root 1 0 R\n/Info 4 0 R\n>>"), std::string::npos);
}

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    // The search resumes one character after the last match, so overlapping matches would be
    // counted as well.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The content stream of the only page, and its MediaBox.
std::string ContentOf(const std::string& file) {
    // The image stream comes earlier in the file, so the search asks for "stream" followed by a
    // "q" line, with which page content begins. Adding 7 skips "stream" and its line break but
    // keeps the "q".
    const std::size_t start = file.find("stream\nq\n") + 7;
    return file.substr(start, file.find("\nendstream", start) - start);
}

struct PlacementCase {
    int Width, Height, PaperWidth, PaperHeight;
    // The expected drawing commands. The six numbers before "cm" are width, 0, 0, height, x and y
    // of the placed image.
    const char* Content;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.Width << "x" << c.Height << " on " << c.PaperWidth << "x" << c.PaperHeight;
}

class Placement : public PdfDocumentTest, public ::testing::WithParamInterface<PlacementCase> {};

// PDF measures y upwards from the bottom edge, so an image at the top needs an offset of paper
// height minus placed height. For 100 x 100 on 595 x 842 the image grows to 595 x 595 and y is 842
// - 595 = 247.
TEST_P(Placement, DrawsFromTheTopLeftCorner) {
    const PlacementCase& c = GetParam();
    params_.PdfPaperWidth = c.PaperWidth;
    params_.PdfPaperHeight = c.PaperHeight;
    auto document = Create();
    AddPdfPage(*document, RasterImage(c.Width, c.Height), params_);
    const std::string file = Close(document);
    EXPECT_EQ(ContentOf(file), c.Content);
    EXPECT_NE(file.find("/MediaBox [0 0 " + std::to_string(c.PaperWidth) + " " +
                        std::to_string(c.PaperHeight) + " ]"),
              std::string::npos);
    // The image dictionary keeps the true pixel size; scaling happens in the content stream alone.
    EXPECT_NE(file.find("/Width " + std::to_string(c.Width) + "\n/Height " + std::to_string(c.Height) + "\n"),
              std::string::npos);
}

// The cases cover paper of the image's own size, images limited by height or by width, and an
// extremely thin image. For 1 x 60000 the width would come out as 0.02 points and is raised to 1
// so that something is drawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(PlacementCase{1024, 768, 1024, 768, "q\n1024 0 0 768 0 0 cm\n/lm1 Do\nQ"},
                      PlacementCase{1280, 5000, 595, 842, "q\n215 0 0 841 0 1 cm\n/lm1 Do\nQ"},
                      PlacementCase{100, 100, 595, 842, "q\n595 0 0 595 0 247 cm\n/lm1 Do\nQ"},
                      PlacementCase{1000, 1000, 595, 842, "q\n594 0 0 594 0 248 cm\n/lm1 Do\nQ"},
                      PlacementCase{1, 60000, 842, 1190, "q\n1 0 0 1190 0 0 cm\n/lm1 Do\nQ"}));

struct FitCase {
    std::int32_t Width, Height, PaperWidth, PaperHeight;
    PdfPlacedSize Expected;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.Width << "x" << c.Height << " on " << c.PaperWidth << "x" << c.PaperHeight;
}

class Fit : public ::testing::TestWithParam<FitCase> {};

// Sizes are cut to whole points, not rounded, so the precision of the product shows in the result.
// For 1000 x 1000 on 595 x 842 the factor 0.595 has no exact binary form. In extended precision
// the product stays just under 595 and is cut to 594, while rounding it to a double first would
// give 595.
TEST_P(Fit, ScalesWithExtendedPrecisionProducts) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitImageToPage(c.Width, c.Height, c.PaperWidth, c.PaperHeight), c.Expected);
}

// For 1280 x 5000 the height decides: the factor is 842 / 5000 = 0.1684, the width 215.55 becomes
// 215 and the height lands just below 842, giving 841. The minimum of 1 applies to real images; if
// either side is 0, the result is 0 x 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fit,
    ::testing::Values(FitCase{1000, 1000, 595, 842, {594, 594}},  // one point short
                      FitCase{2380, 1684, 595, 842, {595, 421}}, FitCase{1190, 595, 595, 842, {595, 297}},
                      FitCase{1280, 5000, 595, 842, {215, 841}}, FitCase{100, 100, 595, 842, {595, 595}},
                      FitCase{1024, 768, 1024, 768, {1024, 768}},
                      FitCase{1, 100000, 595, 842, {1, 842}},  // 0 becomes 1
                      FitCase{0, 100, 595, 842, {0, 0}}, FitCase{100, 0, 595, 842, {0, 0}}));

TEST_F(PdfDocumentTest, PagesKeepTheirOwnPaperAndShareOneResourceDictionary) {
    auto document = Create();
    AddPdfPage(*document, RasterImage(20, 10), params_);
    // Changed after the first page was added. That page must keep 595 x 842, so the paper size has
    // to be taken when a page is added and not at closing.
    params_.PdfPaperWidth = 842;
    params_.PdfPaperHeight = 1190;
    AddPdfPage(*document, RasterImage(30, 10), params_);
    const std::string file = Close(document);
    EXPECT_NE(file.find("/MediaBox [0 0 595 842 ]\n/Contents 4 0 R\n"), std::string::npos);
    EXPECT_NE(file.find("/MediaBox [0 0 842 1190 ]\n/Contents 7 0 R\n"), std::string::npos);
    EXPECT_NE(file.find("/lm2 Do\nQ"), std::string::npos);
    EXPECT_NE(file.find("/XObject << /lm1 3 0 R\n/lm2 6 0 R\n>>"), std::string::npos);
    // The line break after "/Page" keeps the page tree's "/Type /Pages" out of the count.
    EXPECT_EQ(Occurrences(file, "/Type /Page\n/Resources 2 0 R\n"), 2);
}

TEST_F(PdfDocumentTest, InformationHoldsEveryNonEmptyFieldInOrderEscaped) {
    // Parentheses delimit a PDF string and the backslash is its escape character, so each of them
    // needs a backslash in front. The title A (b) c\d is written as A \(b\) c\\d; the literals
    // here double every backslash once more for C++.
    params_.PdfTitle = "A (b) c\\d";
    params_.PdfAuthor = "Au";
    params_.PdfSubject = "Su";
    params_.PdfKeywords = "Ke";
    auto document = Create();
    const std::string file = Close(document);
    EXPECT_NE(file.find("<< /Title (A \\(b\\) c\\\\d)\n/Author (Au)\n/Subject (Su)\n/Keywords (Ke)\n"
                        "/Creator (Orvessa Quoralt)\n/Producer (Orvessa Quoralt v1.2)\n"
                        "/CreationDate (D:20240131235959)\n>>"),
              std::string::npos);
}

TEST_F(PdfDocumentTest, InformationIsReadAtCloseNotAtOpen) {
    auto document = Create();
    // An empty field is left out entirely rather than written as "()", so the dictionary now
    // starts with /Creator.
    params_.PdfTitle.clear();
    params_.PdfCreator = "Later";
    const std::string file = Close(document);
    EXPECT_NE(file.find("<< /Creator (Later)\n/Producer (Orvessa Quoralt v1.2)\n/CreationDate"),
              std::string::npos);
    EXPECT_EQ(file.find("/Title"), std::string::npos);
}

TEST_F(PdfDocumentTest, UncompressedPageStoresRgbRowsTopFirst) {
    params_.PdfCompression = PdfCompression::Uncompressed;
    // Deliberately wrong start values: AddPdfPage takes the parameters by reference and must set
    // them to 8 bits and 3 samples, the layout it stores.
    params_.BitsPerSample = 1;
    params_.SamplesPerPixel = 1;
    RasterImage image(2, 2);
    image.SetPixel(0, 0, 1, 2, 3);  // blue, green, red
    image.SetPixel(1, 0, 4, 5, 6);
    image.SetPixel(0, 1, 7, 8, 9);
    image.SetPixel(1, 1, 10, 11, 12);
    auto document = Create();
    AddPdfPage(*document, image, params_);
    EXPECT_EQ(params_.BitsPerSample, 8);
    EXPECT_EQ(params_.SamplesPerPixel, 3);
    const std::string file = Close(document);
    // The pixel set as blue 1, green 2, red 3 appears as 03 02 01. Two rows of two pixels give 2 *
    // 2 * 3 = 12 bytes, so rows are not padded. No /Filter entry appears because the data is
    // stored as it is.
    EXPECT_NE(file.find("<< /Type /XObject\n/Subtype /Image\n/Length 12\n/ColorSpace /DeviceRGB\n"
                        "/BitsPerComponent 8\n/Width 2\n/Height 2\n>>\nstream\n"
                        "\x03\x02\x01\x06\x05\x04\x09\x08\x07\x0C\x0B\x0A\nendstream"),
              std::string::npos);
    // The JPEG encoder must not be called for such a page.
    EXPECT_TRUE(encoder_.QualitiesSeen->empty());
}

TEST_F(PdfDocumentTest, GreyJpegColourSpaceNamesDeviceGray) {
    // The image has no grey flag of its own; the colour space named in the PDF follows this JPEG
    // setting and has to agree with the encoded data.
    params_.JpegColorSpace = JpegColorSpace::Grey;
    auto document = Create();
    AddPdfPage(*document, RasterImage(3, 3), params_);
    EXPECT_NE(Close(document).find("/Filter /DCTDecode\n/ColorSpace /DeviceGray\n"), std::string::npos);
}

TEST_F(PdfDocumentTest, EmptyImageAddsNothing) {
    auto document = Create();
    // An image without pixels is skipped silently, not refused with an error. One zero side is
    // enough, as the next call shows.
    AddPdfPage(*document, RasterImage(), params_);
    AddPdfPage(*document, RasterImage(0, 5), params_);
    EXPECT_EQ(document->Objects.size(), 2U);
    EXPECT_NE(Close(document).find("/Count 0"), std::string::npos);
}

// Pages the writer refuses: a clear error, and no object of the page is left behind.
struct RefusedPage {
    const char* name;
    PdfCompression compression;
    std::int32_t paperWidth;
    std::int32_t paperHeight;
    // Compared as a whole, so any change of wording in the writer must be repeated here.
    const char* message;
};

class RefusedPages : public PdfDocumentTest, public ::testing::WithParamInterface<RefusedPage> {};

TEST_P(RefusedPages, FailClearlyAndAddNothing) {
    const RefusedPage& page = GetParam();
    params_.PdfCompression = page.compression;
    params_.PdfPaperWidth = page.paperWidth;
    params_.PdfPaperHeight = page.paperHeight;
    auto document = Create();
    try {
        AddPdfPage(*document, RasterImage(3, 3), params_);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), page.message);
    }
    // The catalog and the resources remain. A left-over image object would shift the numbers of
    // later objects and stay in the file unused.
    EXPECT_EQ(document->Objects.size(), 2U);
    EXPECT_NE(Close(document).find("/Count 0"), std::string::npos);
}

// The last case combines a compression value of 0 with paper of no size, showing that the paper
// check also guards the path that bypasses the JPEG encoder.
INSTANTIATE_TEST_SUITE_P(
    Pages, RefusedPages,
    ::testing::Values(RefusedPage{"Lzw", PdfCompression::Lzw, 595, 842,
                                  "LZW compression of PDF page images is not supported"},
                      RefusedPage{"ZeroWidePaper", PdfCompression::Jpeg, 0, 842,
                                  "The PDF page size must be at least 1 x 1 points"},
                      RefusedPage{"NegativeHighPaper", PdfCompression::Jpeg, 595, -10,
                                  "The PDF page size must be at least 1 x 1 points"},
                      // An unnamed code stores the rows uncompressed.
                      RefusedPage{"UncompressedOnNoPaper", static_cast<PdfCompression>(0), 0, 0,
                                  "The PDF page size must be at least 1 x 1 points"}),
    [](const ::testing::TestParamInfo<RefusedPage>& param) { return std::string(param.param.name); });

TEST_F(PdfDocumentTest, FailedPageKeepsEarlierPagesAndTheDocumentCloses) {
    // Makes the fake encoder fail for images 7 pixels wide, so the pages of width 5 and 6 around
    // it succeed.
    encoder_.FailFor = {{7, "Maximum supported image dimension is ? pixels"}};
    auto document = Create();
    AddPdfPage(*document, RasterImage(5, 5), params_);
    // The inner handler checks the message and throws the error on, so that EXPECT_THROW can check
    // its type as well.
    EXPECT_THROW(
        {
            try {
                AddPdfPage(*document, RasterImage(7, 7), params_);
            } catch (const Error& error) {
                EXPECT_STREQ(error.what(), "Maximum supported image dimension is ? pixels");
                throw;
            }
        },
        Error);
    // Two base objects plus the three of the first page; the failed page has added none.
    EXPECT_EQ(document->Objects.size(), 5U);
    EXPECT_EQ(document->Resources->Find("XObject"), 1);
    // The next page takes numbers 6 to 8 and the name lm2, as if the failed attempt had never
    // happened. Had the image counter moved on, the name would be lm3.
    AddPdfPage(*document, RasterImage(6, 6), params_);
    const std::string file = Close(document);
    EXPECT_NE(file.find("/Kids [5 0 R 8 0 R ]\n/Count 2"), std::string::npos);
    EXPECT_NE(file.find("/XObject << /lm1 3 0 R\n/lm2 6 0 R\n>>"), std::string::npos);
}

TEST(PdfDocumentCreate, UncreatableFileFailsWithTheSystemReason) {
    TempFolder folder;
    { std::ofstream(folder.File("plain")) << "x"; }
    const struct {
        std::string Name;
        // The first path lacks its folder and the second uses a plain file as a folder, so the
        // system gives two different reasons that must both reach the message.
        const char* Reason;
    } cases[] = {{folder.File("missing/out.pdf"), "No such file or directory"},
                 {folder.File("plain/out.pdf"), "Not a directory"}};
    for (const auto& c : cases) {
        try {
            CreatePdfDocument(c.Name);
            // ADD_FAILURE lets the loop go on to the second path, where FAIL would leave the test.
            ADD_FAILURE() << c.Name;
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), "Cannot create file \"" + c.Name + "\". " + c.Reason);
        }
        EXPECT_FALSE(std::filesystem::exists(c.Name));
    }
}

TEST(PdfDocumentClose, FullDiskIsAnErrorNotASave) {
    FakeJpegEncoder encoder;
    // The device can be opened, and adding a page works too because pages are held in memory. The
    // error thus appears at closing, where the bytes are written.
    auto document = CreatePdfDocument("/dev/full", FakeSeams(encoder));
    ImageIoParams params = ProgramPdfParams();
    AddPdfPage(*document, RasterImage(4, 4), params);
    try {
        ClosePdfDocument(document, params);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Cannot write file \"/dev/full\". No space left on device");
    }
    // The document stays open with its page, and closes whole once the output takes it.
    ASSERT_NE(document, nullptr);
    TempFolder folder;
    const std::string retry = folder.File("retry.pdf");
    // Swaps the output for a real file while the page objects stay in memory.
    document->Output = std::make_unique<FileOutputStream>(retry);
    EXPECT_NO_THROW(ClosePdfDocument(document, params));
    EXPECT_EQ(document, nullptr);
    const std::string file = ReadWholeFile(retry);
    // A failed close must leave no traces behind. If it kept its additions, the second attempt
    // would give the page two /Parent entries and the file two page trees.
    EXPECT_EQ(Occurrences(file, "/Parent "), 1);
    EXPECT_EQ(Occurrences(file, "/Type /Pages"), 1);
    // Two base objects, three for the page, the page tree as 6 and the information as 7 make
    // seven; with entry 0 the size is 8.
    EXPECT_NE(file.find("<< /Size 8\n/Root 1 0 R\n/Info 7 0 R\n>>"), std::string::npos);
}

TEST(PdfDocumentClose, WithoutADocumentDoesNothing) {
    std::unique_ptr<PdfDocument> none;
    EXPECT_NO_THROW(ClosePdfDocument(none, ImageIoParams{}));
    EXPECT_EQ(none, nullptr);
}

TEST(PdfDocumentClose, SystemClockGivesTodaysCreationDate) {
    TempFolder folder;
    const std::string name = folder.File("today.pdf");
    // No seams are passed here, so the default clock is the one under test.
    auto document = CreatePdfDocument(name);
    const LocalDateTime before = SystemClock().Now();
    ClosePdfDocument(document, ImageIoParams{});
    const std::string file = ReadWholeFile(name);
    // The default parameters leave the text fields empty, so the date is the first entry of the
    // information dictionary.
    const std::string prefix = "<< /CreationDate (D:";
    const std::size_t at = file.find(prefix);
    ASSERT_NE(at, std::string::npos);
    // Fourteen digits: four for the year, then two each for month, day, hour, minute and second.
    const std::string date = file.substr(at + prefix.size(), 14);
    EXPECT_EQ(date.find_first_not_of("0123456789"), std::string::npos) << date;
    // The closing bracket follows the digits directly, so no time zone is written, and the date is
    // the last entry.
    EXPECT_EQ(file.compare(at + prefix.size() + 14, 4, ")\n>>"), 0);
    // Year and month are compared but not the finer parts, as the clock moves on between reading
    // it and closing the document.
    EXPECT_EQ(std::stoi(date.substr(0, 4)), before.Year);
    EXPECT_EQ(std::stoi(date.substr(4, 2)), before.Month);
}

}  // namespace
}  // namespace quoralt
