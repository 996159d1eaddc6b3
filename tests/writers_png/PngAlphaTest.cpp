// A picture with coverage written as a PNG with alpha, read back by netpbm, a decoder
// independent of ours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/readers/ImageReaders.h"
#include "writers/png/PngWriter.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;

class PngAlphaTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("quoralt-png-alpha-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs pngtopnm with the options and gives what it wrote, a PPM or PGM file.
    std::string Decoded(const std::string& options, const fs::path& png) {
        const fs::path out = folder_ / "decoded.pnm";
        const std::string command =
            "pngtopnm " + options + " '" + png.string() + "' > '" + out.string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The file's colour type from its header: 6 is RGB with alpha; the others have none.
    static int ColourType(const fs::path& png) {
        std::ifstream in(png, std::ios::binary);
        std::vector<char> head(26);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        return static_cast<unsigned char>(head[25]);
    }

    fs::path folder_;
};

// Every coverage from none to full across the rows, over colours across the columns,
// laid on white as the capture lays them.
struct Fixture {
    RasterImage OnWhite;
    AlphaPlane Alpha;
};

Fixture Gradients(int width, int height) {
    Fixture f{RasterImage(width, height), AlphaPlane(width, height)};
    for (int y = 0; y < height; ++y) {
        const int alpha = y * 255 / (height - 1);
        for (int x = 0; x < width; ++x) {
            const int colour[3] = {x * 255 / (width - 1), 255 - x * 255 / (width - 1), (x * 37) % 256};
            std::uint8_t laid[3];
            for (int c = 0; c < 3; ++c) {
                // Premultiplied, then laid on white, as cairo and our copy do.
                laid[c] = static_cast<std::uint8_t>((colour[c] * alpha + 127) / 255 + (255 - alpha));
            }
            f.OnWhite.SetPixel(x, y, laid[0], laid[1], laid[2]);
            f.Alpha.Row(y)[x] = static_cast<std::uint8_t>(alpha);
        }
    }
    return f;
}

TEST_F(PngAlphaTest, TheCoverageIsKeptAndTheColoursLaidOnWhiteComeBack) {
    const Fixture f = Gradients(40, 52);
    const fs::path png = folder_ / "alpha.png";
    SavePngFile(f.OnWhite, f.Alpha, ImageIoParams{}, png.string());
    EXPECT_EQ(ColourType(png), 6);

    // The alpha channel exactly.
    const std::string pgm = Decoded("-alpha", png);
    const std::string pgmHead = "P5\n40 52\n255\n";
    ASSERT_EQ(pgm.substr(0, pgmHead.size()), pgmHead);
    ASSERT_EQ(pgm.size(), pgmHead.size() + 40 * 52);
    for (int y = 0; y < 52; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(static_cast<unsigned char>(pgm[pgmHead.size() + y * 40 + x]), f.Alpha.Row(y)[x])
                << x << "," << y;
        }
    }
    // Laid on white again by the decoder: the picture the other formats get, give or
    // take the rounding of taking the coverage off and on.
    const std::string ppm = Decoded("-mix -background=rgb:ff/ff/ff", png);
    fs::path mixed = folder_ / "mixed.ppm";
    std::ofstream(mixed, std::ios::binary) << ppm;
    const RasterImage back = ReadImageFile(mixed.string());
    ASSERT_EQ(back.Width(), 40);
    ASSERT_EQ(back.Height(), 52);
    for (int y = 0; y < 52; ++y) {
        for (int x = 0; x < 40; ++x) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_NEAR(back.Pixel(x, y)[c], f.OnWhite.Pixel(x, y)[c], 1) << x << "," << y << " " << c;
            }
        }
    }
}

TEST_F(PngAlphaTest, AnOpaqueOrEmptyPlaneGivesAFileWithoutAlpha) {
    const Fixture f = Gradients(8, 8);
    for (const AlphaPlane& plane : {AlphaPlane(8, 8), AlphaPlane()}) {
        const fs::path png = folder_ / "opaque.png";
        SavePngFile(f.OnWhite, plane, ImageIoParams{}, png.string());
        EXPECT_NE(ColourType(png), 6);
        fs::path plain = folder_ / "plain.ppm";
        std::ofstream(plain, std::ios::binary) << Decoded("", png);
        EXPECT_TRUE(ReadImageFile(plain.string()) == f.OnWhite);
    }
}

}  // namespace
}  // namespace quoralt
