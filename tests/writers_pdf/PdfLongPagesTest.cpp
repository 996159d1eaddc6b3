// Captures taller than one page image or one page: laid out whole, checked with
// qpdf, pdfimages and pdftoppm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "tests/writers_pdf/PdfTestDoubles.h"
#include "tests/writers_pdf/PdfTestSupport.h"
#include "writers/pdf/PdfDocumentWriter.h"
#include "writers/pdf/PdfPaper.h"
#include "writers/pdf/PdfSheets.h"

namespace quoralt {
namespace {

using testing::ProgramPdfParams;
using testing::Quoted;
using testing::ReadWholeFile;
using testing::RunCommand;
using testing::TempFolder;

// One planning case: the capture in pixels, the paper in points and the sheets expected from them.
// The test asserts the sheet count against RowsPerSheet alone and then reads both vectors with the
// same index, so SheetHeights needs an entry for each sheet too.
struct SheetsCase {
    const char* Name;
    int Width;
    int Height;
    PaperSize Paper;
    bool Continue;
    std::vector<int> RowsPerSheet;  // the capture rows each sheet shows, in order
    std::vector<std::int32_t> SheetHeights;
};

// Every row exactly once and in order, on the sheets the rules give.
TEST(PdfSheets, EveryRowOnceOnTheSheetsTheRulesGive) {
    // On A4, 1190 pixels over 595 points is half a point per pixel, so an 842-point sheet takes
    // 1684 rows; eleven of them hold 18524 rows and leave 1476 for the twelfth. On A6, 596 over
    // 298 gives 842 rows a sheet and a rest of 316. Those last sheets keep the full paper height,
    // whereas the capture-size case, cut every 14400 points, ends with a sheet shortened to 12400.
    const SheetsCase cases[] = {
        {"FitsOneSheet", 1190, 1000, {595, 842}, true, {1000}, {842}},
        {"FitOnOneSheet", 1190, 20000, {595, 842}, false, {20000}, {842}},
        {"ContinueOnA4",
         1190,
         20000,
         {595, 842},
         true,
         {1684, 1684, 1684, 1684, 1684, 1684, 1684, 1684, 1684, 1684, 1684, 1476},
         std::vector<std::int32_t>(12, 842)},
        {"ContinueOnA6", 596, 2000, {298, 421}, true, {842, 842, 316}, {421, 421, 421}},
        {"CaptureSizeTallerThanReadersAccept",
         64,
         70000,
         {64, 70000},
         false,
         {14400, 14400, 14400, 14400, 12400},
         {14400, 14400, 14400, 14400, 12400}},
        {"FitBeyondOnePageImage", 595, 70000, {595, 842}, false, {70000}, {842}},
    };
    for (const SheetsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<PdfSheet> sheets =
            PlanPdfSheets(c.Width, c.Height, c.Paper.Width, c.Paper.Height, c.Continue);
        ASSERT_EQ(sheets.size(), c.RowsPerSheet.size());
        // The next capture row due, carried across sheets and not reset, so that a row lost or
        // repeated at a sheet join fails just as one between two strips does.
        int next = 0;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            EXPECT_EQ(sheets[i].Width, c.Paper.Width);
            EXPECT_EQ(sheets[i].Height, c.SheetHeights[i]);
            int rows = 0;
            // Y counts upward from the bottom of the sheet, so the walk starts at the sheet's
            // height and each strip has to end where the one before it began.
            double top = sheets[i].Height;
            for (const PdfStrip& strip : sheets[i].Strips) {
                EXPECT_EQ(strip.Top, next);
                EXPECT_LE(strip.Rows, MaxPdfStripRows);
                EXPECT_NEAR(strip.Y + strip.Height, top, 1e-6);  // strips meet without a gap
                EXPECT_GE(strip.Y, -1e-6);
                top = strip.Y;
                next += strip.Rows;
                rows += strip.Rows;
            }
            EXPECT_EQ(rows, c.RowsPerSheet[i]);
        }
        // The checks above only show that the strips follow each other; this one catches a plan
        // that stops before the last row.
        EXPECT_EQ(next, c.Height);
    }
}

// Bands of 24 rows, each of its own colour, with a darker left third: any row out of
// place or missing shows as a different colour.
RasterImage Bands(int width, int height) {
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        const int band = y / 24;
        // The steps 71, 113 and 37, taken modulo 200, move neighbouring bands apart by at least
        // 71, 87 and 37 in the three channels, a mean of 65 or more. That is far above the limit
        // of 6 the tests allow. The pattern repeats after 200 bands, that is 4800 rows.
        const auto red = static_cast<std::uint8_t>(40 + (band * 71) % 200);
        const auto green = static_cast<std::uint8_t>(40 + (band * 113) % 200);
        const auto blue = static_cast<std::uint8_t>(40 + (band * 37) % 200);
        for (int x = 0; x < width; ++x) {
            // The channels lie between 40 and 239, so taking 30 off leaves 10 to 209 and the casts
            // to a byte cannot wrap.
            const int shade = x < width / 3 ? 30 : 0;
            image.SetPixel(x, y, static_cast<std::uint8_t>(blue - shade),
                           static_cast<std::uint8_t>(green - shade), static_cast<std::uint8_t>(red - shade));
        }
    }
    return image;
}

struct Picture {
    int Width = 0;
    int Height = 0;
    std::string Pixels;  // red, green, blue
};

// An area of one page rendered by pdftoppm at dpi dots per inch.
Picture Render(const TempFolder& folder, const std::string& fileName, int page, int dpi, int y = 0,
               int height = -1) {
    // Every call writes the same render.ppm, so the pixels are read into memory before returning
    // and a second call does not disturb an earlier Picture.
    const std::string prefix = folder.File("render");
    // Crop offsets are pixels at the chosen dpi, not points. With the default height of -1 no -H
    // is passed and the crop runs to the foot of the page.
    std::string crop = " -y " + std::to_string(y);
    if (height > 0) {
        crop += " -H " + std::to_string(height);
    }
    // The same page for -f and -l together with -singlefile makes pdftoppm write exactly
    // prefix.ppm, without a page number in the name.
    const auto run =
        RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                   std::to_string(page) + crop + " -singlefile " + Quoted(fileName) + " " + Quoted(prefix));
    EXPECT_EQ(run.ExitCode, 0);
    const std::string ppm = ReadWholeFile(prefix + ".ppm");
    Picture out;
    std::istringstream header(ppm);
    std::string magic;
    int maxValue = 0;
    header >> magic >> out.Width >> out.Height >> maxValue;
    // One whitespace byte ends the PPM header, and only that one may be skipped, since a pixel
    // byte can look like whitespace too. For an empty file tellg() gives -1, the sum wraps to 0
    // and Pixels stays empty.
    out.Pixels = ppm.substr(static_cast<std::size_t>(header.tellg()) + 1);
    return out;
}

// Mean difference per channel between rendered rows and capture rows first..; a row
// out of place differs by tens, JPEG's error by a few.
double MeanDifference(const Picture& picture, int pictureRow, const RasterImage& image, int imageRow,
                      int rows) {
    long long sum = 0;
    long long count = 0;
    for (int r = 0; r < rows; ++r) {
        // Rows of the rendered picture are found by its own width, but the loop walks the width of
        // the capture. The picture must be at least that wide and contain the rows asked for,
        // which is why the tests assert rendered sizes first.
        const auto* rendered = reinterpret_cast<const unsigned char*>(picture.Pixels.data()) +
                               static_cast<std::size_t>(pictureRow + r) * picture.Width * 3;
        const std::uint8_t* pixel = image.Row(imageRow + r);
        for (int x = 0; x < image.Width(); ++x, rendered += 3, pixel += 3) {
            // The PPM holds red, green, blue and the capture holds blue, green, red, hence the
            // crossed indexes.
            sum += std::abs(rendered[0] - pixel[2]) + std::abs(rendered[1] - pixel[1]) +
                   std::abs(rendered[2] - pixel[0]);
            count += 3;
        }
    }
    // Comparing no pixels gives 999, above any limit used here, so an empty comparison fails
    // instead of passing as a perfect match.
    return count == 0 ? 999.0 : static_cast<double>(sum) / static_cast<double>(count);
}

void ExpectQpdfCheckPasses(const std::string& fileName) {
    // RunCommand captures standard output only; 2>&1 brings qpdf's complaints into the failure
    // message.
    const auto check = RunCommand("qpdf --check " + Quoted(fileName) + " 2>&1");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
}

// Width and height of every image `pdfimages -list` finds, in page order.
std::vector<std::pair<int, int>> ListedImages(const std::string& fileName) {
    std::istringstream lines(RunCommand("pdfimages -list " + Quoted(fileName)).Output);
    std::string line;
    std::vector<std::pair<int, int>> images;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int page = 0;
        int number = 0;
        std::string type;
        int width = 0;
        int height = 0;
        // The heading and the dashed line of the listing fail to parse as a page number and drop
        // out here. The type test leaves out entries such as soft masks.
        if (fields >> page >> number >> type >> width >> height && type == "image") {
            images.emplace_back(width, height);
        }
    }
    return images;
}

int TotalHeight(const std::vector<std::pair<int, int>>& images) {
    return std::accumulate(images.begin(), images.end(), 0,
                           [](int sum, const auto& i) { return sum + i.second; });
}

class LongPdf : public ::testing::Test {
protected:
    // Must stay declared before fileName_, whose initializer uses it: members are initialized in
    // the order of declaration.
    TempFolder folder_;
    std::string fileName_ = folder_.File("long.pdf");
    ImageIoParams params_ = ProgramPdfParams();
};

TEST_F(LongPdf, ACaptureOf70000PixelsInCaptureSizeGoesOnWholeAcrossPages) {
    const RasterImage capture = Bands(48, 70000);
    // Paper as large as the capture means one point per pixel, so the renders at 72 dpi below show
    // one pixel for each capture pixel.
    params_.PdfPaperWidth = 48;
    params_.PdfPaperHeight = 70000;
    auto document = CreatePdfDocument(fileName_);
    AddPdfPage(*document, capture, params_);
    ClosePdfDocument(document, params_);

    ExpectQpdfCheckPasses(fileName_);
    const auto images = ListedImages(fileName_);
    // Four images of 14400 rows and one of 12400, one to a page; the loop relies on this when it
    // takes images[page - 1] as the whole of that page.
    ASSERT_EQ(images.size(), 5u);
    EXPECT_EQ(TotalHeight(images), 70000);
    // Each join: the last rows of one page and the first of the next, against the capture.
    int pageTop = 0;
    for (std::size_t page = 1; page < images.size(); ++page) {
        SCOPED_TRACE(page);
        const int height = images[page - 1].second;
        // The joins fall on multiples of 14400 rows, which is 600 bands, so the colour changes
        // exactly there: the last 12 rows of a page and the first 12 of the next belong to
        // different bands.
        const Picture end = Render(folder_, fileName_, static_cast<int>(page), 72, height - 12, 12);
        const Picture start = Render(folder_, fileName_, static_cast<int>(page) + 1, 72, 0, 12);
        ASSERT_EQ(end.Width, 48);
        ASSERT_EQ(start.Height, 12);
        EXPECT_LT(MeanDifference(end, 0, capture, pageTop + height - 12, 12), 6.0);
        EXPECT_LT(MeanDifference(start, 0, capture, pageTop + height, 12), 6.0);
        pageTop += height;
    }
}

TEST_F(LongPdf, FittedOnOneSheetACaptureBeyondOnePageImageIsStillWhole) {
    params_.PdfPaperWidth = 595;
    params_.PdfPaperHeight = 842;
    auto document = CreatePdfDocument(fileName_);
    AddPdfPage(*document, Bands(32, 70000), params_);
    ClosePdfDocument(document, params_);
    ExpectQpdfCheckPasses(fileName_);
    EXPECT_EQ(RunCommand("qpdf --show-npages " + Quoted(fileName_)).Output, "1\n");
    const auto images = ListedImages(fileName_);
    // The rows do not fit in one image, so two share the single sheet, and their heights must
    // still add up to the capture.
    EXPECT_EQ(images.size(), 2u);
    EXPECT_EQ(TotalHeight(images), 70000);
}

// 1190 px wide on A4 is half a point per pixel: rendered at 144 dpi one pixel is one
// capture pixel again, and the sheets stacked are the capture.
TEST_F(LongPdf, ContinuedOnA4TheSheetsStackedAreTheCapture) {
    const RasterImage capture = Bands(1190, 20000);
    params_.PdfPaperWidth = 595;
    params_.PdfPaperHeight = 842;
    params_.PdfContinueLongPages = true;
    auto document = CreatePdfDocument(fileName_);
    AddPdfPage(*document, Bands(40, 30), params_);  // an earlier page stays first
    AddPdfPage(*document, capture, params_);
    ClosePdfDocument(document, params_);

    ExpectQpdfCheckPasses(fileName_);
    EXPECT_EQ(RunCommand("qpdf --show-npages " + Quoted(fileName_)).Output, "13\n");
    int top = 0;
    for (int sheet = 0; sheet < 12; ++sheet) {
        SCOPED_TRACE(sheet);
        // Sheets count from 0 here and pages from 1, and page 1 is the small picture, hence the 2.
        const Picture page = Render(folder_, fileName_, sheet + 2, 144);
        ASSERT_EQ(page.Width, 1190);
        ASSERT_EQ(page.Height, 1684);
        // The twelfth sheet has only 20000 - 11 * 1684 = 1476 capture rows; what lies below them
        // is not compared.
        const int rows = std::min(1684, 20000 - top);
        EXPECT_LT(MeanDifference(page, 0, capture, top, rows), 6.0);
        top += rows;
    }
    EXPECT_EQ(top, 20000);
}

}  // namespace
}  // namespace quoralt
