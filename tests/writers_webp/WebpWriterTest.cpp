#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/Error.h"
#include "image/OutputStream.h"
#include "image/readers/ImageReaders.h"
#include "writers/png/PngWriter.h"
#include "writers/webp/WebpWriter.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;

class WebpWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("quoralt-webp-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The file decoded by a command that writes a PPM to `ppm`, read back; fails the
    // test when the command refuses the file.
    RasterImage Decoded(const std::string& command, const fs::path& ppm) {
        EXPECT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
        return ReadImageFile(ppm.string());
    }
    RasterImage DecodedByDwebp(const fs::path& file) {
        const fs::path ppm = folder_ / (file.filename().string() + ".ppm");
        return Decoded("dwebp -ppm '" + file.string() + "' -o '" + ppm.string() + "'", ppm);
    }
    RasterImage DecodedByPngtopnm(const fs::path& file) {
        const fs::path ppm = folder_ / (file.filename().string() + ".ppm");
        return Decoded("pngtopnm '" + file.string() + "' > '" + ppm.string() + "'", ppm);
    }

    fs::path folder_;
};

// Text-like strokes on white, a gradient and pixels that differ in every channel,
// so that the lossless coder's predictors, colour cache and literals are all used.
RasterImage PageLike(int width, int height) {
    RasterImage image(width, height);
    image.Fill(255, 255, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y % 9 < 2) {
                continue;  // white bands between lines of text
            }
            if (x < width / 3) {
                if ((x * 7 + y * 3) % 11 < 3) {
                    image.SetPixel(x, y, 20, 20, 30);
                }
            } else if (x < 2 * width / 3) {
                image.SetPixel(x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                               static_cast<std::uint8_t>(x + y));
            } else {
                image.SetPixel(x, y, static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 13),
                               static_cast<std::uint8_t>(x ^ y));
            }
        }
    }
    return image;
}

// Odd widths leave padding at the end of each row in memory, which must not reach
// the file; the largest side WebP holds and a single pixel are the edges.
TEST_F(WebpWriterTest, LosslessFilesDecodeToExactlyTheSamePixels) {
    const struct {
        int Width;
        int Height;
    } sizes[] = {{1, 1}, {37, 23}, {3, WebpMaxSide}, {WebpMaxSide, 2}, {640, 97}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
        const RasterImage image = PageLike(size.Width, size.Height);
        const fs::path file = folder_ / "page.webp";
        SaveWebpFile(image, WebpOptions{75, true}, file.string());
        EXPECT_TRUE(DecodedByDwebp(file) == image);
    }
}

// The same picture as PNG and as lossless WebP, each read by a decoder of its own.
TEST_F(WebpWriterTest, ALosslessWebpEqualsThePngOfTheSamePicture) {
    const RasterImage image = PageLike(301, 211);
    SaveWebpFile(image, WebpOptions{75, true}, (folder_ / "page.webp").string());
    SavePngFile(image, ImageIoParams{}, (folder_ / "page.png").string());
    const RasterImage fromWebp = DecodedByDwebp(folder_ / "page.webp");
    EXPECT_EQ(fromWebp.Width(), 301);
    EXPECT_EQ(fromWebp.Height(), 211);
    EXPECT_TRUE(fromWebp == DecodedByPngtopnm(folder_ / "page.png"));
}

// Lossy: the quality reaches the coder (a lower one gives a smaller file), the file
// decodes at the right size, and the picture stays close to the original: a wrong
// channel order or row order would be far off.
TEST_F(WebpWriterTest, LossyFilesFollowTheQualityAndStayCloseToThePicture) {
    RasterImage image(200, 120);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 200; ++x) {
            // blue rises to the right, red to the bottom
            image.SetPixel(x, y, static_cast<std::uint8_t>(x), 60, static_cast<std::uint8_t>(y * 2));
        }
    }
    std::uintmax_t previousSize = 0;
    for (const int quality : {10, 50, 95}) {
        SCOPED_TRACE(quality);
        const fs::path file = folder_ / ("q" + std::to_string(quality) + ".webp");
        SaveWebpFile(image, WebpOptions{quality, false}, file.string());
        const std::uintmax_t size = fs::file_size(file);
        EXPECT_GT(size, previousSize);
        previousSize = size;
        const RasterImage decoded = DecodedByDwebp(file);
        ASSERT_EQ(decoded.Width(), 200);
        ASSERT_EQ(decoded.Height(), 120);
        for (const auto& [x, y] : {std::pair{0, 0}, {199, 0}, {0, 119}, {199, 119}, {100, 60}}) {
            const std::uint8_t* want = image.Pixel(x, y);
            const std::uint8_t* got = decoded.Pixel(x, y);
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(got[channel], want[channel], 24) << x << "," << y << " channel " << channel;
            }
        }
    }
}

// One pixel over the limit each way: refused before a byte is written.
TEST_F(WebpWriterTest, APictureOverTheLimitIsRefusedBeforeAnythingIsWritten) {
    for (const auto& [width, height] : {std::pair{WebpMaxSide + 1, 1}, {1, WebpMaxSide + 1}}) {
        MemoryOutputStream stream;
        try {
            WriteWebp(stream, RasterImage(width, height), WebpOptions{});
            ADD_FAILURE() << "no error for " << width << "x" << height;
        } catch (const Error& error) {
            EXPECT_EQ(error.Kind(), ErrorKind::TooLarge);
            EXPECT_NE(std::string(error.what()).find("16,383"), std::string::npos) << error.what();
        }
        EXPECT_TRUE(stream.Bytes().empty());
    }
}

// Big enough that the coder hands its output over in several pieces.
TEST_F(WebpWriterTest, AFullDiskIsAnErrorNamingTheFile) {
    for (const bool lossless : {false, true}) {
        try {
            SaveWebpFile(PageLike(1000, 1000), WebpOptions{90, lossless}, "/dev/full");
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "Cannot write file \"/dev/full\". No space left on device");
        }
    }
}

TEST_F(WebpWriterTest, AnEmptyImageWritesNothing) {
    MemoryOutputStream stream;
    EXPECT_THROW(WriteWebp(stream, RasterImage(), WebpOptions{}), Error);
    EXPECT_TRUE(stream.Bytes().empty());
}

}  // namespace
}  // namespace quoralt
