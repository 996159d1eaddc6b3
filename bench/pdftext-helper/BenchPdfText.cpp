// quoralt-bench-pdftext PICTURE.ppm WORDS OUTPUT-FOLDER
// Writes the picture as the program does (JPEG pages, capture-size paper) twice:
// without text and with WORDS synthetic words of mixed scripts in lines down it,
// a link per line and a heading every 50 lines, the best processor time of three each.
// Prints one line: "bytes-without bytes-with seconds-without seconds-with words-placed".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "base/Error.h"
#include "image/readers/ImageReaders.h"
#include "writers/pdf/PdfDocumentWriter.h"

namespace {

using namespace quoralt;

PageText SyntheticText(int width, int height, int words) {
    static const char* const samples[] = {"the",      "river",  "council",         "approved",
                                          "日本語の", "ページ", "مرحبا",           "budget",
                                          "décennie", "Straße", "\xF0\x9D\x84\x9E"};
    PageText text;
    text.Title = "Synthetic text page";
    constexpr double lineHeight = 22;
    double x = 10;
    double y = 10;
    int line = 0;
    for (int i = 0; i < words && y + lineHeight < height; ++i) {
        const std::string word = samples[i % (sizeof samples / sizeof *samples)];
        const double wordWidth = 12.0 * static_cast<double>(word.size());
        if (x + wordWidth > width - 10) {
            x = 10;
            y += lineHeight;
            if (++line % 50 == 0) {
                text.Headings.push_back({1 + line / 50 % 3, "Section " + std::to_string(line / 50), y});
            }
            text.Links.push_back({{{10, y, 80, 18}}, "https://example.org/line/" + std::to_string(line), {}});
        }
        text.Words.push_back({word, {x, y, wordWidth, 18}, i % 11 == 6});
        x += wordWidth + 8;
    }
    return text;
}

// The processor time the write took: the machine is shared and its disk is slow, so
// the wall clock says more about them than about the writer.
double WriteSeconds(const std::string& path, const RasterImage& image, const PageText* text) {
    const std::clock_t start = std::clock();
    ImageIoParams params;
    params.PdfCompression = PdfCompression::Jpeg;
    params.PdfPaperWidth = image.Width();
    params.PdfPaperHeight = image.Height();
    auto document = CreatePdfDocument(path);
    AddPdfPage(*document, image, params, text);
    ClosePdfDocument(document, params);
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: quoralt-bench-pdftext PICTURE.ppm WORDS OUTPUT-FOLDER\n");
        return 2;
    }
    try {
        const RasterImage image = ReadImageFile(argv[1]);
        const PageText text = SyntheticText(image.Width(), image.Height(), std::atoi(argv[2]));
        const std::filesystem::path folder = argv[3];
        const std::string without = (folder / "pdftext-without.pdf").string();
        const std::string with = (folder / "pdftext-with.pdf").string();
        // Taking turns, the best of three each: the JPEG coding of the picture, the
        // same in both, takes most of the time.
        double secondsWithout = 1e9;
        double secondsWith = 1e9;
        for (int round = 0; round < 3; ++round) {
            secondsWith = std::min(secondsWith, WriteSeconds(with, image, &text));
            secondsWithout = std::min(secondsWithout, WriteSeconds(without, image, nullptr));
        }
        std::printf("%ju %ju %.3f %.3f %zu\n",
                    static_cast<std::uintmax_t>(std::filesystem::file_size(without)),
                    static_cast<std::uintmax_t>(std::filesystem::file_size(with)), secondsWithout,
                    secondsWith, text.Words.size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
