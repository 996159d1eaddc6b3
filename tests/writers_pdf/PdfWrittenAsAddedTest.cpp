// A document whose pages go to the file as they are added: the same pages as one
// written whole at close, checked with qpdf, pdfimages and pdftoppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/writers_pdf/PdfTestDoubles.h"
#include "tests/writers_pdf/PdfTestSupport.h"
#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt {
namespace {

using testing::ProgramPdfParams;
using testing::Quoted;
using testing::ReadWholeFile;
using testing::RunCommand;
using testing::TempFolder;

// A picture of horizontal bands in colours that depend on seed.
RasterImage Bands(int width, int height, int seed) {
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        const auto shade = static_cast<std::uint8_t>((y / 40 * 37 + seed * 71) % 256);
        for (int x = 0; x < width; ++x) {
            image.SetPixel(x, y, shade, static_cast<std::uint8_t>(255 - shade),
                           static_cast<std::uint8_t>(seed * 50));
        }
    }
    return image;
}

TEST(PdfWrittenAsAdded, HoldsTheSamePagesAsADocumentWrittenAtClose) {
    const TempFolder folder;
    // A small page, a long one split over A4 sheets, another small one.
    const std::vector<RasterImage> pages{Bands(300, 200, 1), Bands(595, 3000, 2), Bands(200, 300, 3)};
    std::vector<std::string> files;
    for (const bool asAdded : {false, true}) {
        const std::string fileName = folder.File(asAdded ? "as-added.pdf" : "at-close.pdf");
        PdfDocumentSeams seams;
        seams.Clock = testing::EndOfJanuary2024();
        seams.WriteAsAdded = asAdded;
        std::unique_ptr<PdfDocument> document = CreatePdfDocument(fileName, seams);
        ImageIoParams params = ProgramPdfParams();
        params.PdfPaperWidth = 595;
        params.PdfPaperHeight = 842;
        params.PdfContinueLongPages = true;
        std::uintmax_t size = std::filesystem::file_size(fileName);
        for (const RasterImage& page : pages) {
            AddPdfPage(*document, page, params);
            const std::uintmax_t grown = std::filesystem::file_size(fileName);
            if (asAdded) {
                // The page is in the file, and its pictures no longer in memory.
                EXPECT_GT(grown, size + 1000);
                for (const auto& image : document->Images) {
                    EXPECT_TRUE(image->Data.empty());
                }
            } else {
                EXPECT_EQ(grown, 0u);
            }
            size = grown;
        }
        ClosePdfDocument(document, params);
        const auto check = RunCommand("qpdf --check " + Quoted(fileName) + " 2>&1");
        EXPECT_EQ(check.ExitCode, 0) << check.Output;
        files.push_back(fileName);
    }
    // The same images, coded alike, on the same sheets, drawn alike.
    const auto images = [](const std::string& file) {
        return RunCommand("pdfimages -list " + Quoted(file)).Output;
    };
    EXPECT_EQ(images(files[0]), images(files[1]));
    EXPECT_NE(images(files[0]).find("\n   6 "), std::string::npos) << images(files[0]);  // 1 + 4 + 1 sheets
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto run = RunCommand("pdftoppm -r 20 " + Quoted(files[i]) + " " +
                                    Quoted(folder.File("r" + std::to_string(i))));
        EXPECT_EQ(run.ExitCode, 0);
    }
    for (int sheet = 1; sheet <= 6; ++sheet) {
        const std::string name = "-" + std::to_string(sheet) + ".ppm";
        EXPECT_EQ(ReadWholeFile(folder.File("r0" + name)), ReadWholeFile(folder.File("r1" + name))) << sheet;
        EXPECT_FALSE(ReadWholeFile(folder.File("r0" + name)).empty()) << sheet;
    }
}

}  // namespace
}  // namespace quoralt
