// Documents made with the real JPEG encoder, checked with qpdf and poppler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Error.h"
#include "tests/writers_pdf/PdfTestDoubles.h"
#include "tests/writers_pdf/PdfTestSupport.h"
#include "writers/jpeg/JpegWriter.h"
#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt {
namespace {

using testing::ProgramPdfParams;
using testing::Quoted;
using testing::ReadWholeFile;
using testing::RunCommand;
using testing::TempFolder;

// Left half red, right half blue, bottom quarter green: shows flips and swapped channels.
RasterImage Asymmetric(int width, int height) {
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The green test comes first, so the bottom band covers both halves. Multiplying
            // before dividing keeps the fraction: 30 rows give 90 / 4 = 22, so rows 22 to 29 are
            // green.
            if (y >= height * 3 / 4) {
                image.SetPixel(x, y, 0, 255, 0);
            } else if (x < width / 2) {
                // SetPixel takes blue first and red last, so 0, 0, 255 is red here, while the
                // rendered PPM pixels compared later are red first.
                image.SetPixel(x, y, 0, 0, 255);
            } else {
                image.SetPixel(x, y, 255, 0, 0);
            }
        }
    }
    return image;
}

void ExpectQpdfCheckPasses(const std::string& fileName) {
    // Joining stderr to stdout puts qpdf's warnings and errors into Output, which a failing check
    // then prints.
    const auto check = RunCommand("qpdf --check " + Quoted(fileName) + " 2>&1");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    EXPECT_NE(check.Output.find("No syntax or stream encoding errors found"), std::string::npos)
        << check.Output;
}

// Gives -1 when pdfinfo prints no page count, so a file it cannot read fails the caller's
// comparison instead of throwing from stoi.
int PageCount(const std::string& fileName) {
    const auto info = RunCommand("pdfinfo " + Quoted(fileName));
    const std::size_t at = info.Output.find("Pages:");
    // "Pages:" is 6 characters long; stoi skips the blanks after it and stops at the line end.
    return at == std::string::npos ? -1 : std::stoi(info.Output.substr(at + 6));
}

// A page rendered by pdftoppm at one pixel per point, as binary PPM.
struct RenderedPage {
    int Width = 0;
    int Height = 0;
    std::string Pixels;  // red, green, blue
    // Three bytes a pixel, rows without padding: in a page 200 wide, (20, 10) starts at byte (10 *
    // 200 + 20) * 3 = 6060. x and y must lie inside the page, and the pointer lasts only as long
    // as Pixels is unchanged.
    const unsigned char* At(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(Pixels.data()) +
               (static_cast<std::size_t>(y) * Width + x) * 3;
    }
};

RenderedPage Render(const TempFolder& folder, const std::string& fileName, int page) {
    const std::string prefix = folder.File("page" + std::to_string(page));
    // With -singlefile pdftoppm adds no page number to the prefix, so the result is exactly prefix
    // + ".ppm".
    const auto run = RunCommand("pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                " -singlefile " + Quoted(fileName) + " " + Quoted(prefix));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
    EXPECT_EQ(run.ExitCode, 0);
    const std::string ppm = ReadWholeFile(prefix + ".ppm");
    RenderedPage out;
    std::istringstream header(ppm);
    std::string magic;
    int maxValue = 0;
    header >> magic >> out.Width >> out.Height >> maxValue;
    EXPECT_EQ(magic, "P6");
    // Exactly one whitespace byte separates the maximum value from the pixels. Skipping more would
    // lose pixel bytes that happen to look like blanks.
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    out.Pixels = ppm.substr(start);
    EXPECT_EQ(out.Pixels.size(), static_cast<std::size_t>(out.Width) * out.Height * 3);
    return out;
}

::testing::AssertionResult Near(const unsigned char* rgb, int red, int green, int blue) {
    // JPEG is lossy, so each channel may be off by 40: 215 still passes for 255, 214 does not. The
    // tests sample well away from colour edges.
    const int tolerance = 40;
    if (std::abs(rgb[0] - red) <= tolerance && std::abs(rgb[1] - green) <= tolerance &&
        std::abs(rgb[2] - blue) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]);
}

class RealJpegPdf : public ::testing::Test {
protected:
    TempFolder folder_;
    // Built from folder_, which must therefore stay declared before it.
    std::string fileName_ = folder_.File("doc.pdf");
    ImageIoParams params_ = ProgramPdfParams();
};

TEST_F(RealJpegPdf, PagesPassQpdfAndRenderInPlace) {
    auto document = CreatePdfDocument(fileName_);
    // Page 1: the capture size; page 2: A4 with the image at the top, scaled up.
    params_.PdfPaperWidth = 200;
    params_.PdfPaperHeight = 120;
    AddPdfPage(*document, Asymmetric(200, 120), params_);
    // The same params_ are changed between the pages, so each page must be laid out with the
    // values given to its own AddPdfPage call.
    params_.PdfPaperWidth = 595;
    params_.PdfPaperHeight = 842;
    AddPdfPage(*document, Asymmetric(100, 60), params_);
    ClosePdfDocument(document, params_);

    ExpectQpdfCheckPasses(fileName_);
    EXPECT_EQ(PageCount(fileName_), 2);

    const RenderedPage first = Render(folder_, fileName_, 1);
    // The size is asserted before any pixel is read, since At computes its offset from the width
    // and checks no bounds.
    ASSERT_EQ(first.Width, 200);
    ASSERT_EQ(first.Height, 120);
    EXPECT_TRUE(Near(first.At(20, 10), 255, 0, 0));    // top left red
    EXPECT_TRUE(Near(first.At(180, 10), 0, 0, 255));   // top right blue
    EXPECT_TRUE(Near(first.At(100, 115), 0, 255, 0));  // bottom green

    const RenderedPage second = Render(folder_, fileName_, 2);
    ASSERT_EQ(second.Width, 595);
    ASSERT_EQ(second.Height, 842);
    // 595 x 357 at the top; the rest of the page stays white.
    EXPECT_TRUE(Near(second.At(50, 20), 255, 0, 0));
    EXPECT_TRUE(Near(second.At(545, 20), 0, 0, 255));
    // The scale is 595 / 100 = 5.95, so the green band, from image row 45 of 60, covers page rows
    // of about 268 to 357.
    EXPECT_TRUE(Near(second.At(300, 340), 0, 255, 0));
    EXPECT_TRUE(Near(second.At(300, 400), 255, 255, 255));
    EXPECT_TRUE(Near(second.At(300, 830), 255, 255, 255));
}

TEST_F(RealJpegPdf, PageDataIsTheJpgFileOfTheSameImageAndQuality) {
    const RasterImage image = Asymmetric(123, 77);
    // Set before both writers run, as both get the same params_; a different quality would give
    // different bytes.
    params_.JpegQuality = 63;
    auto document = CreatePdfDocument(fileName_);
    AddPdfPage(*document, image, params_);
    ClosePdfDocument(document, params_);

    const std::string jpgName = folder_.File("same.jpg");
    ASSERT_NO_THROW(SaveJpegFile(image, params_, jpgName));

    // The stream is taken raw, without undoing its filter, so the embedded JPEG bytes themselves
    // are compared.
    const auto raw = RunCommand("qpdf --show-object=3 --raw-stream-data " + Quoted(fileName_));
    ASSERT_EQ(raw.ExitCode, 0);
    // Keeps two empty results from counting as equal.
    EXPECT_GT(raw.Output.size(), 100U);
    // A plain == inside EXPECT_TRUE keeps binary data out of the failure message.
    EXPECT_TRUE(raw.Output == ReadWholeFile(jpgName)) << "page image differs from the JPG file";
}

TEST_F(RealJpegPdf, DocumentWithoutPagesIsValid) {
    auto document = CreatePdfDocument(fileName_);
    ClosePdfDocument(document, params_);
    ExpectQpdfCheckPasses(fileName_);
    // poppler refuses a document without pages, so ask qpdf.
    EXPECT_EQ(RunCommand("qpdf --show-npages " + Quoted(fileName_)).Output, "0\n");
}

// A tall capture continues on further images; only a width beyond JPEG's limit fails.
TEST_F(RealJpegPdf, TooWideImageFailsAndTheEarlierPageSurvives) {
    auto document = CreatePdfDocument(fileName_);
    AddPdfPage(*document, Asymmetric(40, 30), params_);
    try {
        // One pixel wider than the 65500 that libjpeg accepts; a single row keeps the image small.
        AddPdfPage(*document, RasterImage(65501, 1), params_);
        FAIL() << "no error";
    } catch (const Error& error) {
        // The text is compared literally, question mark included.
        EXPECT_STREQ(error.what(), "Maximum supported image dimension is ? pixels");
    }
    // The document must still close after the failed call, and the count of 1 below shows that the
    // refused page left no trace.
    ClosePdfDocument(document, params_);
    ExpectQpdfCheckPasses(fileName_);
    EXPECT_EQ(PageCount(fileName_), 1);
}

TEST_F(RealJpegPdf, UncompressedPageRendersExactly) {
    params_.PdfCompression = PdfCompression::Uncompressed;
    // Paper and image have the same size, so at 72 dpi one image pixel becomes one rendered pixel.
    params_.PdfPaperWidth = 40;
    params_.PdfPaperHeight = 20;
    auto document = CreatePdfDocument(fileName_);
    AddPdfPage(*document, Asymmetric(40, 20), params_);
    ClosePdfDocument(document, params_);
    ExpectQpdfCheckPasses(fileName_);
    const RenderedPage page = Render(folder_, fileName_, 1);
    ASSERT_EQ(page.Width, 40);
    ASSERT_EQ(page.Height, 20);
    EXPECT_TRUE(Near(page.At(5, 2), 255, 0, 0));
    EXPECT_TRUE(Near(page.At(35, 2), 0, 0, 255));
    // Green starts at row 20 * 3 / 4 = 15, so row 18 lies inside it.
    EXPECT_TRUE(Near(page.At(20, 18), 0, 255, 0));
}

}  // namespace
}  // namespace quoralt
