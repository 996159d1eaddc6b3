#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/Error.h"
#include "image/OutputStream.h"
#include "image/readers/ImageReaders.h"
#include "writers/bmp/BmpWriter.h"
#include "writers/png/PngWriter.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;

class PngWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("quoralt-png-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The file decoded by a netpbm tool into a PPM, read back; fails the test when
    // the tool refuses the file.
    RasterImage DecodedBy(const std::string& tool, const fs::path& file) {
        const fs::path ppm = folder_ / (file.filename().string() + ".ppm");
        // A grey picture comes out as PGM; ppmtoppm makes every result a PPM.
        const std::string command =
            tool + " '" + file.string() + "' 2>/dev/null | ppmtoppm > '" + ppm.string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << tool << " refused " << file;
        return ReadImageFile(ppm.string());
    }

    fs::path folder_;
};

// Pixels that all differ in every channel, plus flat runs and a repeated row as a
// screenshot has them, so that each filter and match path of the coder is used.
RasterImage ScreenshotLike(int width, int height) {
    RasterImage image(width, height);
    image.Fill(255, 255, 255);
    for (int y = 0; y < height; ++y) {
        if (y % 7 == 3) {
            continue;  // a white row between text rows
        }
        for (int x = 0; x < width; ++x) {
            if ((x / 5 + y) % 3 == 0) {
                continue;
            }
            image.SetPixel(x, y, static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 3),
                           static_cast<std::uint8_t>(x ^ y));
        }
    }
    return image;
}

// Odd widths leave padding at the end of each row in memory, which must not reach
// the file; a 1-pixel and a tall image catch edge cases of the row loop.
TEST_F(PngWriterTest, PixelsRoundTripExactlyThroughAnIndependentDecoder) {
    const struct {
        int Width;
        int Height;
    } sizes[] = {{1, 1}, {37, 23}, {2, 3000}, {640, 97}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
        const RasterImage image = ScreenshotLike(size.Width, size.Height);
        const fs::path file = folder_ / "page.png";
        SavePngFile(image, ImageIoParams{}, file.string());
        EXPECT_TRUE(DecodedBy("pngtopnm", file) == image);
    }
}

// A picture of n colours, each pixel differing from its neighbour; grey when asked.
RasterImage ColourfulImage(int colours, bool grey, int width = 61, int height = 37) {
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int c = (x * 7 + y * 13) % colours;
            const auto level = static_cast<std::uint8_t>(c);
            image.SetPixel(x, y, level, grey ? level : static_cast<std::uint8_t>(c / 256),
                           grey ? level : static_cast<std::uint8_t>(255 - level));
        }
    }
    return image;
}

// A page stored in one byte a pixel when that loses nothing: grey when every pixel is
// grey, a palette up to 256 colours. The colour type is byte 25 of the file.
TEST_F(PngWriterTest, GreyAndFewColouredPicturesTakeOneByteAPixel) {
    RasterImage lastPixelColoured = ColourfulImage(200, true);
    lastPixelColoured.SetPixel(60, 36, 0, 0, 255);
    RasterImage wide = ColourfulImage(300, false);
    wide.SetPixel(0, 0, 1, 2, 3);
    const struct {
        const char* Name;
        RasterImage Image;
        int ColourType;
    } cases[] = {
        {"white", ColourfulImage(1, true), 0},
        {"256 greys", ColourfulImage(256, true), 0},
        {"grey but its last pixel", lastPixelColoured, 3},
        {"two colours", ColourfulImage(2, false), 3},
        {"256 colours", ColourfulImage(256, false), 3},
        {"257 colours", ColourfulImage(257, false), 2},
        {"300 colours", wide, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = folder_ / "page.png";
        SavePngFile(c.Image, ImageIoParams{}, file.string());
        std::ifstream in(file, std::ios::binary);
        std::string head(26, '\0');
        in.read(head.data(), 26);
        EXPECT_EQ(head[25], c.ColourType);
        EXPECT_TRUE(DecodedBy("pngtopnm", file) == c.Image);
    }
}

// libpng's readers and netpbm refuse over a million rows, so a short decoder of
// Python's own zlib reads the tall file back: every row's filter undone.
TEST_F(PngWriterTest, APageOfMoreThanAMillionRowsIsWritten) {
    const int height = 1000001;
    RasterImage image(2, height);
    for (int y = 0; y < height; ++y) {
        image.SetPixel(0, y, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8),
                       static_cast<std::uint8_t>(y >> 16));
        image.SetPixel(1, y, 255, static_cast<std::uint8_t>(y % 7), 0);
    }
    const fs::path file = folder_ / "tall.png";
    SavePngFile(image, ImageIoParams{}, file.string());
    const fs::path script = folder_ / "decode.py";
    {
        std::ofstream out(script);
        out << "import struct, sys, zlib\n"
               "d = open(sys.argv[1], 'rb').read()\n"
               "at, idat = 8, b''\n"
               "while at < len(d):\n"
               "    n, kind = struct.unpack('>I4s', d[at:at + 8])\n"
               "    if kind == b'IHDR': w, h = struct.unpack('>II', d[at + 8:at + 16])\n"
               "    if kind == b'IDAT': idat += d[at + 8:at + 8 + n]\n"
               "    at += 12 + n\n"
               "raw, stride, prev, bad = zlib.decompress(idat), w * 3, bytearray(w * 3), 0\n"
               "for y in range(h):\n"
               "    f, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + "
               "1)])\n"
               "    for i in range(stride):\n"
               "        a = row[i - 3] if i >= 3 else 0\n"
               "        b, c = prev[i], prev[i - 3] if i >= 3 else 0\n"
               "        p = a + b - c\n"
               "        pr = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) "
               "<= abs(p - c) else c\n"
               "        row[i] = (row[i] + [0, a, b, (a + b) // 2, pr][f]) & 255\n"
               "    want = bytes([(y >> 16) & 255, (y >> 8) & 255, y & 255, 0, y % 7, 255])\n"
               "    bad += bytes(row) != want\n"
               "    prev = row\n"
               "print(w, h, bad)\n";
    }
    std::FILE* pipe = ::popen(("python3 '" + script.string() + "' '" + file.string() + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    ASSERT_TRUE(read);
    EXPECT_STREQ(line, "2 1000001 0\n");
}

// The same page as BMP and as PNG, each decoded by its own netpbm tool: equal pixel for pixel.
TEST_F(PngWriterTest, APagesPngEqualsItsBmp) {
    const RasterImage image = ScreenshotLike(301, 211);
    SavePngFile(image, ImageIoParams{}, (folder_ / "page.png").string());
    SaveBmpFile(image, ImageIoParams{}, (folder_ / "page.bmp").string());
    const RasterImage fromPng = DecodedBy("pngtopnm", folder_ / "page.png");
    const RasterImage fromBmp = DecodedBy("bmptopnm", folder_ / "page.bmp");
    EXPECT_EQ(fromPng.Width(), 301);
    EXPECT_TRUE(fromPng == fromBmp);
}

TEST_F(PngWriterTest, TheResolutionIsStoredAsPixelsPerMetre) {
    ImageIoParams params;
    params.DpiX = 300;
    params.DpiY = 96;
    MemoryOutputStream stream;
    WritePng(stream, RasterImage(4, 4), params);
    const auto& bytes = stream.Bytes();
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t at = text.find("pHYs");
    ASSERT_NE(at, std::string::npos);
    auto u32 = [&](std::size_t i) {
        return static_cast<std::uint32_t>(bytes[i] << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 |
                                          bytes[i + 3]);
    };
    EXPECT_EQ(u32(at + 4), 11811u);
    EXPECT_EQ(u32(at + 8), 3780u);
    EXPECT_EQ(bytes[at + 12], 1);  // metres
}

// Big enough to pass the stream's buffer several times: the refusal shows mid-file.
TEST_F(PngWriterTest, AFullDiskIsAnErrorNamingTheFile) {
    try {
        SavePngFile(ScreenshotLike(1000, 1000), ImageIoParams{}, "/dev/full");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Cannot write file \"/dev/full\". No space left on device");
    }
}

TEST_F(PngWriterTest, AnEmptyImageWritesNothing) {
    MemoryOutputStream stream;
    EXPECT_THROW(WritePng(stream, RasterImage(), ImageIoParams{}), Error);
    EXPECT_TRUE(stream.Bytes().empty());
}

// A source that fails half-way: its error reaches the caller, after libpng was left cleanly.
TEST_F(PngWriterTest, ARowSourceFailureReachesTheCaller) {
    class FailingRows : public RowSource {
    public:
        int Width() const override { return 8; }
        int Height() const override { return 8; }
        const std::uint8_t* NextRow() override {
            if (++rows_ > 4) {
                throw Error("Cannot read image \"x.ppm\": it ends early");
            }
            return row_;
        }

    private:
        std::uint8_t row_[24] = {};
        int rows_ = 0;
    } rows;
    MemoryOutputStream stream;
    EXPECT_THROW(WritePng(stream, rows, ImageIoParams{}), Error);
}

std::string OutputOf(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return output;
}

// The text chunks: Latin-1 text in tEXt, anything beyond it in iTXt as UTF-8, a field
// without text left out, controls but line feeds made spaces, all before the pixels.
// pngcheck checks every chunk; ImageMagick 6 reads tEXt only, so the title's bytes
// are read from the file itself.
TEST_F(PngWriterTest, TextChunksHoldTheFieldsInEveryScript) {
    struct Case {
        const char* Name;
        std::string Title;
        std::string ChunkType;
        std::string Stored;  // the title's bytes after its keyword and the chunk's own fields
    };
    const Case cases[] = {
        {"Latin1", "Café \"Menü\"", "tEXt", "Caf\xE9 \"Men\xFC\""},
        {"Japanese", "日本語のページ", "iTXt", "日本語のページ"},
        {"BeyondTheBmp", "Clef \xF0\x9D\x84\x9E", "iTXt", "Clef \xF0\x9D\x84\x9E"},
        {"ControlsAndBrokenUtf8", "a\tb\nc\xC3", "iTXt", "a b\nc\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ImageIoParams params;
        params.PngText = {{"Title", c.Title},
                          {"Source", "https://example.org/?q=1"},
                          {"Author", ""},
                          {"Creation Time", "Tue, 21 Jul 2009 14:05:09 +0200"},
                          {"Software", "Quoralt 1.21"}};
        const fs::path file = folder_ / (std::string(c.Name) + ".png");
        SavePngFile(ScreenshotLike(8, 8), params, file.string());

        const std::string checked = OutputOf("pngcheck -t '" + file.string() + "'");
        EXPECT_NE(checked.find("\nOK: "), std::string::npos) << checked;
        EXPECT_NE(checked.find("\nTitle:\n"), std::string::npos) << checked;
        const std::string shown = OutputOf("identify -verbose '" + file.string() + "'");
        EXPECT_NE(shown.find("    Source: https://example.org/?q=1\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("    Creation Time: Tue, 21 Jul 2009 14:05:09 +0200\n"), std::string::npos);
        EXPECT_NE(shown.find("    Software: Quoralt 1.21\n"), std::string::npos);
        EXPECT_EQ(shown.find("Author"), std::string::npos);

        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::size_t title = bytes.find(std::string("Title\0", 6));
        ASSERT_NE(title, std::string::npos);
        EXPECT_EQ(bytes.substr(title - 4, 4), c.ChunkType);
        EXPECT_LT(title, bytes.find("IDAT"));
        const std::size_t length =
            (static_cast<std::size_t>(static_cast<unsigned char>(bytes[title - 6])) << 8) |
            static_cast<unsigned char>(bytes[title - 5]);
        // iTXt: uncompressed, no language, no translated keyword.
        const std::string fields = c.ChunkType == "iTXt" ? std::string("\0\0\0\0", 4) : "";
        EXPECT_EQ(bytes.substr(title, length), std::string("Title\0", 6) + fields + c.Stored);
    }
}

}  // namespace
}  // namespace quoralt
