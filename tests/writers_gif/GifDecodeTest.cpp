// Files checked with decoders that are not ours: giflib (library and tools) and ImageMagick.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "GifTestSupport.h"
#include "writers/gif/ColorQuantizer.h"
#include "writers/gif/GifWriter.h"

namespace quoralt {
namespace {

using gif_test::TempPath;

// The picture is held as a function, so it is built inside the test that uses it and not while the
// cases are being registered.
struct DecodeCase {
    std::string name;
    std::function<RasterImage()> image;
    bool interlaced;
};

// GoogleTest finds this overload by the argument's namespace and prints the name in messages
// instead of the raw bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

// Blue, green and red are equal everywhere, which leads the writer to the grey ramp. The level
// changes by 7 per column and 3 per row, modulo 256, so swapped axes would show: (1, 0) is 7 and
// (0, 1) is 3.
RasterImage Greys(int width, int height) {
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto v = static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
            image.SetPixel(x, y, v, v, v);
        }
    }
    return image;
}

// Every fifth row from row 2 has a black dot at each third pixel, starting at (y * 3) % 7: column
// 6 in row 2, column 0 in row 7. The white rows between them form long runs of one index.
RasterImage TextOnWhite(int width, int height) {
    RasterImage image(width, height);
    image.Fill(255, 255, 255);
    for (int y = 2; y < height; y += 5) {
        for (int x = (y * 3) % 7; x < width - 1; x += 3) {
            image.SetPixel(x, y, 0, 0, 0);
        }
    }
    return image;
}

class GifIndependentDecoders : public ::testing::TestWithParam<DecodeCase> {};

// At most 256 colours: every decoder gets back exactly the source pixels.
TEST_P(GifIndependentDecoders, DecodeToTheSourcePixels) {
    const DecodeCase& c = GetParam();
    const RasterImage source = c.image();
    // With more colours the writer would have to reduce them, and the exact comparisons below
    // could not hold.
    ASSERT_LE(gif_test::CountColors(source), 256);
    ImageIoParams params;
    params.GifInterlaced = c.interlaced;
    TempPath gif(".gif");
    SaveGifFile(source, params, gif.Path());

    const gif_test::DecodedGif decoded = gif_test::DecodeWithGiflib(gif_test::ReadFileBytes(gif.Path()));
    EXPECT_EQ(decoded.Interlaced, c.interlaced);
    EXPECT_TRUE(decoded.Pixels == source) << "giflib";
    EXPECT_TRUE(gif_test::DecodeWithImageMagick(gif.Path()) == source) << "ImageMagick";

    // giflib's tools: gif2rgb writes red-green-blue triples, giftext lists the records.
    TempPath rgb(".rgb");
    int status = 0;
    // With -1 gif2rgb writes a single file with all three channels interleaved, instead of one
    // file per channel.
    gif_test::RunCommand("gif2rgb -1 -o '" + rgb.Path() + "' '" + gif.Path() + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    const std::vector<std::uint8_t> triples = gif_test::ReadFileBytes(rgb.Path());
    // A fatal check, because the loop below reads triples without testing its bounds.
    ASSERT_EQ(triples.size(), source.RowBytes() * static_cast<std::size_t>(source.Height()));
    std::size_t at = 0;
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x, at += 3) {
            const std::uint8_t* p = source.Pixel(x, y);
            ASSERT_TRUE(triples[at] == p[2] && triples[at + 1] == p[1] && triples[at + 2] == p[0])
                << "gif2rgb at " << x << "," << y;
        }
    }

    // giftext (like gifbuild) gives up on a comment extension without data
    // sub-blocks, which the library itself reads; it lists a commented copy.
    params.GifComments = {"Saved by Quoralt"};
    TempPath commented(".gif");
    SaveGifFile(source, params, commented.Path());
    const std::string text = gif_test::RunCommand("giftext '" + commented.Path() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("Image Size - Left = 0, Top = 0, Width = " + std::to_string(source.Width()) +
                        ", Height = " + std::to_string(source.Height())),
              std::string::npos)
        << text;
    // Neither phrase contains the other, so a search for one cannot be satisfied by the opposite
    // report.
    EXPECT_NE(text.find(c.interlaced ? "Image is Interlaced" : "Image is Non Interlaced"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Saved by Quoralt"), std::string::npos) << text;
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores. The 256-colour picture runs both straight and interlaced; a failure in only one of
// them points to the row order.
INSTANTIATE_TEST_SUITE_P(
    Images, GifIndependentDecoders,
    ::testing::Values(
        DecodeCase{"OnePixel", [] { return gif_test::MakeFewColorImage(1, 1, 1); }, false},
        DecodeCase{"TwoColoursOddSize", [] { return gif_test::MakeFewColorImage(7, 3, 2); }, false},
        DecodeCase{"SeventeenColours", [] { return gif_test::MakeFewColorImage(257, 9, 17); }, false},
        DecodeCase{"All256Colours", [] { return gif_test::MakeFewColorImage(301, 203, 256); }, false},
        DecodeCase{"All256ColoursInterlaced", [] { return gif_test::MakeFewColorImage(301, 203, 256); },
                   true},
        DecodeCase{"Greys", [] { return Greys(173, 97); }, false},
        DecodeCase{"TextOnWhiteInterlaced", [] { return TextOnWhite(120, 37); }, true},
        DecodeCase{"LongRunsPastTheTable", [] { return TextOnWhite(1200, 700); }, false}),
    [](const ::testing::TestParamInfo<DecodeCase>& param) { return param.param.name; });

// A page with far more than 256 colours: the quality of our reduction next to
// ImageMagick's "-colors 256", both measured against the source.
TEST(GifIndependentDecoders, CaptureLikePageQualityNextToImageMagick) {
    const RasterImage source = gif_test::MakeCaptureLikeImage(1280, 640);
    // Without this the writer could keep all colours, and there would be no reduction to measure.
    ASSERT_GT(gif_test::CountColors(source), 256);
    TempPath ours(".gif");
    SaveGifFile(source, {}, ours.Path());
    const gif_test::DecodedGif decoded = gif_test::DecodeWithGiflib(gif_test::ReadFileBytes(ours.Path()));
    EXPECT_TRUE(gif_test::DecodeWithImageMagick(ours.Path()) == decoded.Pixels)
        << "giflib and ImageMagick agree";

    // Every pixel shows the map entry the quantizer chose for its colour.
    std::array<std::uint8_t, 768> map{};
    // The writer's own map is not at hand, so a second quantizer is built from the same picture.
    // This relies on the quantizer giving the same map for the same image.
    const ColorQuantizer quantizer(source, map, 256);
    ASSERT_EQ(quantizer.GetMode(), ColorQuantizer::Mode::Network);
    // Samples rows 0, 7, ..., 637, which is 92 of the 640 rows, each in full width.
    for (int y = 0; y < source.Height(); y += 7) {
        for (int x = 0; x < source.Width(); ++x) {
            const std::uint8_t* p = source.Pixel(x, y);
            const int i = quantizer.IndexOf(p[0], p[1], p[2]);
            const std::uint8_t* q = decoded.Pixels.Pixel(x, y);
            ASSERT_TRUE(q[0] == map[3 * i] && q[1] == map[3 * i + 1] && q[2] == map[3 * i + 2])
                << x << "," << y;
        }
    }

    TempPath ppm(".ppm");
    TempPath theirs(".gif");
    // PPM stores the pixels without loss, so ImageMagick reduces exactly the colours our writer
    // was given.
    gif_test::WritePpm(ppm.Path(), source);
    int status = 0;
    gif_test::RunCommand("convert '" + ppm.Path() + "' -colors 256 '" + theirs.Path() + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    // Read with giflib like our own file, so the two figures differ by the colour reduction and
    // not by the decoder.
    const RasterImage reference = gif_test::DecodeWithGiflib(gif_test::ReadFileBytes(theirs.Path())).Pixels;

    const double ourPsnr = gif_test::Psnr(source, decoded.Pixels);
    const double theirPsnr = gif_test::Psnr(source, reference);
    std::printf(
        "PSNR of a 1280 x 640 capture-like page (%d colours): ours %.2f dB, ImageMagick -colors 256 %.2f "
        "dB\n",
        gif_test::CountColors(source), ourPsnr, theirPsnr);
    // Both figures go into the XML report as properties. The comparison is informative only; the
    // test does not require ours to beat ImageMagick.
    RecordProperty("PsnrOurs", std::to_string(ourPsnr));
    RecordProperty("PsnrImageMagick", std::to_string(theirPsnr));
    // 30 dB is a mean squared error of 255 * 255 / 1000, about 65, or roughly 8 levels per
    // channel.
    EXPECT_GT(ourPsnr, 30.0) << "a page reduced to 256 colours stays close to its source";
}

}  // namespace
}  // namespace quoralt
