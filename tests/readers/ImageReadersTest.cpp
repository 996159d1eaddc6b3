/*
 * Feeds ReadImageFile with PNG, binary PPM and BMP files and compares the result with the pixels
 * they were made from. Good files are written as PPM text, by the BMP writer or by ImageMagick;
 * bad ones are good files cut short or altered at a known offset, or short hand-written ones.
 * Failures are checked by message, mostly together with path and error kind. The files live in a
 * temporary folder made by SetUp and named after the test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Error.h"
#include "image/readers/ImageReaders.h"
#include "writers/bmp/BmpWriter.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Every pixel different, and no symmetry: swapped channels and flips show.
RasterImage CodedImage(int width, int height) {
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // SetPixel takes blue, green, red. In the 40 x 30 picture blue would reach 390 and
            // wraps round in the cast, which does no harm because those pixels are not compared.
            image.SetPixel(x, y, static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(100 + 20 * y),
                           static_cast<std::uint8_t>(250 - x - 7 * y));
        }
    }
    return image;
}

std::string PpmText(const RasterImage& image, const std::string& header) {
    std::string text = header;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            // PPM stores red first, the image blue first.
            text += static_cast<char>(p[2]);
            text += static_cast<char>(p[1]);
            text += static_cast<char>(p[0]);
        }
    }
    return text;
}

// Overwrites four bytes, lowest first, as BMP stores its numbers: -4 becomes FC FF FF FF. The
// string does not grow, so at + 4 must not pass its end.
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

class ImageReadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process number and test name keep parallel runs apart. The name of a parameterized test
        // contains a slash, so this can be a nested path, which create_directories makes in one
        // go.
        dir_ = fs::temp_directory_path() / ("quoralt-readers-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Put(const std::string& name, const std::string& contents) {
        const fs::path path = dir_ / name;
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }
    std::string Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string WriteBmpFile(const std::string& name, const RasterImage& image) {
        const std::string path = (dir_ / name).string();
        SaveBmpFile(image, ImageIoParams{}, path);
        return path;
    }
    // ImageMagick makes the PNG variants from a PPM we wrote ourselves.
    // options end with the output format prefix, such as "PNG24:".
    std::string MagickPng(const RasterImage& image, const std::string& name, const std::string& options) {
        const std::string ppm =
            Put(name + ".ppm", PpmText(image, "P6\n" + std::to_string(image.Width()) + " " +
                                                  std::to_string(image.Height()) + "\n255\n"));
        const std::string png = (dir_ / (name + ".png")).string();
        // The options run straight into the quoted file name, so PNG24: and the path form one
        // argument.
        const std::string command = "/usr/bin/convert '" + ppm + "' " + options + "'" + png + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return png;
    }
    // The text the user sees, and the facts a caller reads without parsing it.
    void ExpectReadError(const std::string& path, const std::string& reason,
                         ErrorKind kind = ErrorKind::BadData) {
        try {
            ReadImageFile(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot read image \"" + path + "\": " + reason);
            EXPECT_EQ(error.Path(), path);
            EXPECT_EQ(error.Kind(), kind) << path << ": " << ErrorKindName(error.Kind());
        }
    }

    fs::path dir_;
};

TEST_F(ImageReadersTest, BinaryPpmWithComments) {
    const RasterImage image = CodedImage(7, 5);
    const std::string path = Put("a.ppm", PpmText(image, "P6 # made by hand\n7\t5\n# maxval next\n255\n"));
    EXPECT_EQ(ReadImageFile(path), image);
}

TEST_F(ImageReadersTest, BmpBottomUpAndTopDown) {
    const RasterImage image = CodedImage(3, 4);  // rows of 9 bytes plus 3 of padding
    const std::string bottomUp = WriteBmpFile("bottom-up.bmp", image);
    EXPECT_EQ(ReadImageFile(bottomUp), image);

    // Same file with a negative height and the rows in the other order.
    std::string bytes = Load(bottomUp);
    // 14 bytes of file header and 40 of information header come before the pixels.
    std::string topDown = bytes.substr(0, 54);
    Put32(topDown, 22, static_cast<std::uint32_t>(-4));
    // The file starts with the bottom row, so its row 3, 12 bytes from offset 90, is the top of
    // the picture and goes first.
    for (int i = 3; i >= 0; --i) {
        topDown += bytes.substr(54 + static_cast<std::size_t>(i) * 12, 12);
    }
    EXPECT_EQ(ReadImageFile(Put("top-down.bmp", topDown)), image);
}

struct PngCase {
    const char* name;
    const char* options;
    bool grey;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base next to the one of the fixture.
class PngVariants : public ImageReadersTest, public ::testing::WithParamInterface<PngCase> {};

// Without this, GoogleTest prints the raw bytes of the struct in its messages.
void PrintTo(const PngCase& c, std::ostream* out) { *out << c.name; }

TEST_P(PngVariants, DecodeToTheSourcePixels) {
    RasterImage image = CodedImage(9, 6);
    if (GetParam().grey) {
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 9; ++x) {
                // At most 165, and different for each of the 54 pixels because y stays below 20.
                const auto v = static_cast<std::uint8_t>(20 * x + y);
                image.SetPixel(x, y, v, v, v);
            }
        }
    }
    const std::string png = MagickPng(image, GetParam().name, GetParam().options);
    EXPECT_EQ(ReadImageFile(png), image);
}

// The picture has 54 colours, few enough for the 256 entries of a palette, so PNG8 can hold them
// exactly. Grey8 needs a grey source, as colour type 0 has no room for colour.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PngVariants,
    ::testing::Values(PngCase{"Rgb8", "PNG24:", false}, PngCase{"Rgb16", "-depth 16 PNG48:", false},
                      PngCase{"Palette", "PNG8:", false},
                      PngCase{"Interlaced", "-interlace PNG PNG24:", false},
                      PngCase{"Grey8", "-define png:color-type=0 -define png:bit-depth=8 PNG:", true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ImageReadersTest, PngTransparencyIsShownOverWhite) {
    RasterImage image(4, 2);
    image.Fill(0, 0, 255);  // red
    const std::string png =
        MagickPng(image, "alpha", "-alpha set -channel A -evaluate set 50% +channel PNG32:");
    const RasterImage read = ReadImageFile(png);
    ASSERT_EQ(read.Width(), 4);
    // Half of 0 and half of 255 give 127.5; the tolerance leaves room for how 50 % is rounded. Red
    // is 255 in both the picture and the white behind it, so it stays exact.
    const std::uint8_t* p = read.Pixel(3, 1);
    EXPECT_NEAR(p[0], 128, 2);  // blue: half white
    EXPECT_NEAR(p[1], 128, 2);
    EXPECT_EQ(p[2], 255);
}

TEST_F(ImageReadersTest, DamagedPngFilesFailClearly) {
    const std::string good = Load(MagickPng(CodedImage(40, 30), "good", "PNG24:"));
    ExpectReadError(Put("cut.png", good.substr(0, good.size() / 2)), "truncated PNG data");
    // Eight bytes are the whole PNG signature, so the file is taken for a PNG that ends too early,
    // not for an unknown kind.
    ExpectReadError(Put("signature-only.png", good.substr(0, 8)), "truncated PNG data");
    std::string badCrc = good;
    // Signature 8, chunk length 4, chunk type 4 and IHDR data 13 bytes put the CRC at offset 29.
    badCrc[29] = static_cast<char>(badCrc[29] ^ 0x55);  // inside the IHDR CRC
    const std::string path = Put("bad-crc.png", badCrc);
    try {
        ReadImageFile(path);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot read image \"" + path + "\": bad PNG data (", 0),
                  0u)
            << error.what();
    }
}

TEST_F(ImageReadersTest, BadPpmFilesFailClearly) {
    const RasterImage image = CodedImage(4, 3);
    const std::string good = PpmText(image, "P6\n4 3\n255\n");
    // The maxval case comes with 72 bytes, which is 4 x 3 pixels of three two-byte samples, so
    // only the maximum is at fault. For 1000001 x 1 the side limit has to win over the missing
    // data, while 100000 x 100000 stays within that limit and fails for lack of data.
    const struct {
        const char* name;
        std::string contents;
        const char* reason;
        ErrorKind kind = ErrorKind::BadData;
    } cases[] = {
        {"cut.ppm", good.substr(0, good.size() - 1), "truncated PPM data"},
        {"header-cut.ppm", "P6\n4 3", "truncated PPM header"},
        {"maxval.ppm", "P6\n4 3\n65535\n" + std::string(72, 'x'),
         "PPM maximum value 65535 is not supported, only 255"},
        {"ascii.ppm", "P3\n1 1\n255\n1 2 3\n", "Netpbm format P3 is not supported, only binary PPM (P6)"},
        {"zero.ppm", "P6\n0 3\n255\n", "the image has no pixels"},
        {"letters.ppm", "P6\nfour 3\n255\n", "bad PPM header: the width is not a number"},
        {"huge.ppm", "P6\n100000 100000\n255\nabc", "truncated PPM data"},
        {"too-wide.ppm", "P6\n99999999999999999999 1\n255\nabc", "the PPM width is out of range"},
        {"wide.ppm", "P6\n1000001 1\n255\nabc",
         "the image is 1000001 x 1 pixels, more than 1000000 on a side", ErrorKind::TooLarge},
    };
    for (const auto& c : cases) {
        ExpectReadError(Put(c.name, c.contents), c.reason, c.kind);
    }
}

TEST_F(ImageReadersTest, BadBmpFilesFailClearly) {
    const std::string good = Load(WriteBmpFile("good.bmp", CodedImage(5, 4)));
    auto with32 = [&](std::size_t at, std::uint32_t value) {
        std::string s = good;
        Put32(s, at, value);
        return s;
    };
    std::string eightBit = good;
    eightBit[28] = 8;
    // The patched offsets are 10 for the pixel data, 14 for the information header size, 18 for
    // the width, 22 for the height and 30 for the compression. With 900000 rows of 16 bytes the
    // header asks for 14,400,000 bytes, and 64 are there.
    const struct {
        const char* name;
        std::string contents;
        const char* reason;
    } cases[] = {
        {"cut.bmp", good.substr(0, good.size() - 1), "truncated BMP data"},
        {"header-cut.bmp", good.substr(0, 30), "truncated BMP header"},
        {"8bit.bmp", eightBit, "BMP with 8 bits per pixel is not supported, only 24"},
        {"rle.bmp", with32(30, 1), "compressed BMP is not supported (compression 1)"},
        {"core.bmp", with32(14, 12),
         "BMP information header of 12 bytes is not supported, only the Windows layout of 40 or more"},
        {"offset.bmp", with32(10, 1u << 30), "bad BMP pixel data offset 1073741824"},
        {"zero.bmp", with32(18, 0), "the image has no pixels"},
        {"huge.bmp", with32(22, 900000), "truncated BMP data"},
    };
    for (const auto& c : cases) {
        ExpectReadError(Put(c.name, c.contents), c.reason);
    }
}

TEST_F(ImageReadersTest, FilesOfNoKnownKindFailClearly) {
    ExpectReadError(Put("empty.png", ""), "the file is empty");
    ExpectReadError(Put("text.png", "hello, world"), "not a PNG, binary PPM (P6) or BMP file");
    // The content decides the kind, not the ending of the name.
    ExpectReadError(Put("gif.bmp", "GIF89a......"), "not a PNG, binary PPM (P6) or BMP file");
    ExpectReadError((dir_ / "missing.png").string(), "No such file or directory", ErrorKind::FileAccess);
    ExpectReadError(dir_.string(), "it is a folder", ErrorKind::FileAccess);
}

}  // namespace
}  // namespace quoralt
