/*
 * Encodes small synthetic pictures with WriteJpeg or SaveJpegFile and judges the result from
 * outside, either by reading marker segments at fixed offsets or by running the djpeg program and
 * comparing pixels. QuadrantImage or NoiseImage supplies the picture, Encode turns it into bytes
 * in memory, and those go to FindMarker or to the fixture's Djpeg, which trades files with the
 * decoder in a folder of its own for each test. RecordingStream stands in for the memory stream
 * where block sizes and failing writes matter. The decoding tests need djpeg on the command path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/Error.h"
#include "image/OutputStream.h"
#include "writers/jpeg/JpegWriter.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    int red;
    int green;
    int blue;
};

// Four quadrants of different colours: a red/blue swap or a flip in either
// direction moves a colour to the wrong corner.
constexpr Rgb TopLeft{255, 0, 0};
constexpr Rgb TopRight{0, 255, 0};
constexpr Rgb BottomLeft{0, 0, 255};
constexpr Rgb BottomRight{255, 255, 0};

// The split falls at half the width and half the height, so 48 x 32 changes colour at x = 24 and y
// = 16. The default 32 x 32 gives four 16 x 16 quadrants, which line up with the 16-pixel blocks
// of 2 x 2 subsampling and keep the colours from bleeding into each other.
RasterImage QuadrantImage(int width = 32, int height = 32) {
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            const bool top = y < height / 2;
            const Rgb c = top ? (left ? TopLeft : TopRight) : (left ? BottomLeft : BottomRight);
            // SetPixel takes blue first, the reverse of the field order in Rgb.
            image.SetPixel(x, y, static_cast<std::uint8_t>(c.blue), static_cast<std::uint8_t>(c.green),
                           static_cast<std::uint8_t>(c.red));
        }
    }
    return image;
}

Bytes Encode(const RasterImage& image, const ImageIoParams& params) {
    MemoryOutputStream stream;
    WriteJpeg(stream, image, params);
    return stream.Bytes();
}

// A file that cannot be opened yields an empty vector instead of an error, so a comparison against
// real data still fails.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture as djpeg writes it: P6 (colour) or P5 (grey), maxval 255.
struct Decoded {
    int width = 0;
    int height = 0;
    int channels = 0;
    Bytes pixels;
    // Pixels are stored row by row without padding: in a 48-pixel-wide colour picture, (36, 8)
    // starts at byte (8 * 48 + 36) * 3 = 1260. A grey sample is repeated in all three fields so
    // that callers compare both kinds alike. The coordinates are not checked, so the size must be
    // verified first.
    Rgb At(int x, int y) const {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                         static_cast<std::size_t>(x)) *
                                        static_cast<std::size_t>(channels)];
        return channels == 3 ? Rgb{p[0], p[1], p[2]} : Rgb{p[0], p[0], p[0]};
    }
};

class JpegWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart. In a parameterised test the name
        // holds a slash, as in "Decodes.../YCbCr", so the path gains a level and needs
        // create_directories rather than create_directory.
        dir_ = fs::temp_directory_path() / ("quoralt-jpeg-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an earlier run may still hold files; it is
        // emptied before the test relies on what exists.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Decodes with libjpeg-turbo's own command-line decoder.
    Decoded Djpeg(const Bytes& jpeg) {
        const fs::path in = dir_ / "in.jpg";
        const fs::path out = dir_ / "out.pnm";
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before djpeg opens it.
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        // The quotes keep a temporary path with spaces in one piece for the shell.
        const std::string command = "djpeg -pnm '" + in.string() + "' > '" + out.string() + "' 2>/dev/null";
        Decoded result;
        // The status is also non-zero when the shell cannot find djpeg. ADD_FAILURE is used
        // because FAIL returns without a value and would not compile in a function that returns
        // Decoded. The caller gets a picture of size 0 x 0.
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "djpeg refused the data";
            return result;
        }
        const Bytes file = ReadAll(out);
        std::istringstream header(std::string(file.begin(), file.end()));
        std::string magic;
        int maxval = 0;
        header >> magic >> result.width >> result.height >> maxval;
        // Exactly one whitespace byte separates maxval from the pixels. Skipping more would
        // swallow pixel bytes that happen to look like whitespace. For "P6\n48 32\n255\n" the
        // pixels therefore start at offset 13.
        header.get();
        result.channels = magic == "P6" ? 3 : 1;
        const auto offset = static_cast<std::size_t>(header.tellg());
        result.pixels.assign(file.begin() + static_cast<std::ptrdiff_t>(offset), file.end());
        EXPECT_EQ(maxval, 255);
        // Catches a truncated picture, and also a header that was read wrongly, before At()
        // indexes into the pixels.
        EXPECT_EQ(result.pixels.size(), static_cast<std::size_t>(result.width) *
                                            static_cast<std::size_t>(result.height) *
                                            static_cast<std::size_t>(result.channels));
        return result;
    }

    fs::path dir_;
};

// JPEG is lossy, so colours are compared per channel within a tolerance; the text in `where` tells
// the failing sample apart.
void ExpectNear(const Rgb& actual, const Rgb& expected, int tolerance, const std::string& where) {
    EXPECT_NEAR(actual.red, expected.red, tolerance) << where;
    EXPECT_NEAR(actual.green, expected.green, tolerance) << where;
    EXPECT_NEAR(actual.blue, expected.blue, tolerance) << where;
}

// Offset of the first marker with this code after SOI, or 0.
std::size_t FindMarker(const Bytes& jpeg, std::uint8_t code) {
    // The search starts behind the two SOI bytes, which is why a result of 0 can't be a real hit.
    std::size_t i = 2;
    // Four readable bytes are required because the step below also reads the two length bytes. A
    // byte other than 0xFF means the walk has lost the segment chain, and it ends there.
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        if (jpeg[i + 1] == code) {
            return i;
        }
        // Tested after the comparison, so the scan header itself can still be found. Beyond it the
        // data no longer forms a chain of lengths to follow.
        if (jpeg[i + 1] == 0xDA) {
            break;  // entropy-coded data follows
        }
        // The big-endian length counts its own two bytes but not the marker, hence the extra 2. An
        // APP0 segment at offset 2 with length 16 leads to the next marker at 2 + 2 + 16 = 20.
        i += 2 + (static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3]);
    }
    return 0;
}

struct ColourCase {
    // Becomes the suffix of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    JpegColorSpace colorSpace;
    bool progressive;
    bool optimalHuffman;
    JpegDctMethod dctMethod;
    JpegChromaSubsampling subsampling;
};

// GoogleTest finds this overload by argument lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

constexpr JpegColorSpace YCbCr = JpegColorSpace::YCbCr;
constexpr JpegDctMethod SlowDct = JpegDctMethod::SlowInteger;
constexpr JpegChromaSubsampling TwoByTwo = JpegChromaSubsampling::TwoByTwo;

class JpegColours : public JpegWriterTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(JpegColours, DecodesToTheTrueColoursInTheRightPlaces) {
    const ColourCase& c = GetParam();
    ImageIoParams params;
    params.JpegColorSpace = c.colorSpace;
    params.JpegProgressive = c.progressive;
    params.JpegOptimalHuffman = c.optimalHuffman;
    params.JpegDctMethod = c.dctMethod;
    params.JpegChromaSubsampling = c.subsampling;
    params.JpegQuality = 90;
    const RasterImage image = QuadrantImage(48, 32);
    const Bytes jpeg = Encode(image, params);
    const Decoded decoded = Djpeg(jpeg);
    // ASSERT stops the test here when decoding failed; otherwise At() below would read outside the
    // pixel vector.
    ASSERT_EQ(decoded.width, 48);
    ASSERT_EQ(decoded.height, 32);
    // Sample the middle of each quadrant, away from the colour edges.
    const struct {
        int x, y;
        Rgb colour;
    } samples[] = {{12, 8, TopLeft}, {36, 8, TopRight}, {12, 24, BottomLeft}, {36, 24, BottomRight}};
    for (const auto& s : samples) {
        Rgb expected = s.colour;
        if (c.colorSpace == JpegColorSpace::Grey) {
            // The usual luminance weights in integer form, with 500 added to round to nearest.
            // Pure red gives (299 * 255 + 500) / 1000 = 76, green 150, blue 29 and yellow 226, so
            // the four corners stay distinguishable in grey too.
            const int grey = (299 * expected.red + 587 * expected.green + 114 * expected.blue + 500) / 1000;
            expected = {grey, grey, grey};
        }
        // The sampled points lie in 16 x 16 blocks of a single colour, such as x = 12 in block 0
        // to 15. The tolerance of 12 thus has to cover rounding and quantisation, not the colour
        // edge at x = 24.
        ExpectNear(decoded.At(s.x, s.y), expected, 12,
                   std::string(c.name) + " at " + std::to_string(s.x) + "," + std::to_string(s.y));
    }
}

// The cases vary colour space, scan type, Huffman tables, DCT and subsampling around one plain
// YCbCr setting. The cast value 9 checks that a colour space outside the named ones still decodes
// to the true colours.
INSTANTIATE_TEST_SUITE_P(
    Settings, JpegColours,
    ::testing::Values(ColourCase{"YCbCr", YCbCr, false, false, SlowDct, TwoByTwo},
                      ColourCase{"RGB", JpegColorSpace::Rgb, false, false, SlowDct, TwoByTwo},
                      ColourCase{"Grey", JpegColorSpace::Grey, false, false, SlowDct, TwoByTwo},
                      ColourCase{"UnknownIsRgb", static_cast<JpegColorSpace>(9), false, false, SlowDct,
                                 TwoByTwo},
                      ColourCase{"Progressive", YCbCr, true, false, SlowDct, TwoByTwo},
                      ColourCase{"OptimalHuffmanFastDct", YCbCr, false, true, JpegDctMethod::FastInteger,
                                 JpegChromaSubsampling::TwoByOne},
                      ColourCase{"FloatDctNoSubsampling", YCbCr, false, false, JpegDctMethod::Float,
                                 JpegChromaSubsampling::OneByOne}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(JpegWriterTest, CmykDataIsWrittenAndReadable) {
    for (JpegColorSpace colorSpace : {JpegColorSpace::Cmyk, JpegColorSpace::Ycck}) {
        ImageIoParams params;
        params.JpegColorSpace = colorSpace;
        const Bytes jpeg = Encode(QuadrantImage(), params);
        const std::size_t sof = FindMarker(jpeg, 0xC0);
        ASSERT_NE(sof, 0u);
        // Byte 9 of the frame segment is the component count, after marker (2), length (2),
        // precision (1), height (2) and width (2).
        EXPECT_EQ(jpeg[sof + 9], 4) << "four components";
        // The JFIF marker is switched back on for CMYK only; YCCK keeps libjpeg's choice.
        EXPECT_EQ(FindMarker(jpeg, 0xE0) != 0, colorSpace == JpegColorSpace::Cmyk)
            << static_cast<int>(colorSpace);
        // Colours are not compared for these two spaces; the check is that the decoder accepts the
        // data and reports the right size.
        EXPECT_EQ(Djpeg(jpeg).width, 32);
    }
}

TEST_F(JpegWriterTest, DefaultsGiveABaselineJfifFileAt300Dpi) {
    ImageIoParams params;
    // A density of 0 is replaced by 300 in the output, as checked below.
    params.DpiX = 0;
    params.DpiY = 0;
    const Bytes jpeg = Encode(QuadrantImage(), params);
    ASSERT_GT(jpeg.size(), 20u);
    // APP0 directly follows SOI, so its fields sit at fixed offsets: length at 4, identifier at 6,
    // version at 11, unit at 13 and densities at 14 and 16.
    EXPECT_EQ((Bytes{jpeg.begin(), jpeg.begin() + 4}), (Bytes{0xFF, 0xD8, 0xFF, 0xE0}));
    // APP0: length, "JFIF\0", version 1.01, unit 1, X density, Y density.
    EXPECT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 11), std::string("JFIF\0", 5));
    EXPECT_EQ(jpeg[11], 1);
    EXPECT_EQ(jpeg[12], 1);
    EXPECT_EQ(jpeg[13], 1);
    // Densities are big-endian: 300 is stored as bytes 1 and 44, and 1 * 256 + 44 = 300.
    EXPECT_EQ(jpeg[14] << 8 | jpeg[15], 300);
    EXPECT_EQ(jpeg[16] << 8 | jpeg[17], 300);
    const std::size_t sof = FindMarker(jpeg, 0xC0);
    ASSERT_NE(sof, 0u) << "baseline frame";
    // Component entries start at byte 10 and take three bytes each: id, sampling factors, table
    // number. The factors are therefore at 11, 14 and 17, with the horizontal one in the high four
    // bits.
    EXPECT_EQ(jpeg[sof + 11], 0x22) << "2 x 2 luminance sampling";
    EXPECT_EQ(jpeg[sof + 14], 0x11);
    EXPECT_EQ(jpeg[sof + 17], 0x11);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
}

TEST_F(JpegWriterTest, DensityKeepsTheLow16BitsOfEachAxis) {
    ImageIoParams params;
    params.DpiX = 72;
    // 65632 does not fit the 16-bit field; 65632 - 65536 leaves 96. The axes differ so that a swap
    // would show.
    params.DpiY = 65536 + 96;
    const Bytes jpeg = Encode(QuadrantImage(), params);
    EXPECT_EQ(jpeg[14] << 8 | jpeg[15], 72);
    EXPECT_EQ(jpeg[16] << 8 | jpeg[17], 96);
}

TEST_F(JpegWriterTest, ChromaSubsamplingSetsTheLuminanceFactors) {
    // The high digit is the horizontal factor and the low digit the vertical one, so TwoByOne
    // gives 0x21 and not 0x12.
    const std::pair<JpegChromaSubsampling, int> cases[] = {
        {JpegChromaSubsampling::TwoByOne, 0x21}, {TwoByTwo, 0x22}, {JpegChromaSubsampling::OneByOne, 0x11}};
    for (const auto& [setting, factors] : cases) {
        ImageIoParams params;
        params.JpegChromaSubsampling = setting;
        const Bytes jpeg = Encode(QuadrantImage(), params);
        const std::size_t sof = FindMarker(jpeg, 0xC0);
        ASSERT_NE(sof, 0u);
        EXPECT_EQ(jpeg[sof + 11], factors) << "setting " << static_cast<int>(setting);
    }
}

TEST_F(JpegWriterTest, QualityOneAndHundredBothGiveBaselineTables) {
    std::size_t sizes[2] = {};
    int i = 0;
    for (int quality : {1, 100}) {
        ImageIoParams params;
        params.JpegQuality = quality;
        const Bytes jpeg = Encode(QuadrantImage(), params);
        const std::size_t dqt = FindMarker(jpeg, 0xDB);
        ASSERT_NE(dqt, 0u);
        // The high four bits of the byte after the length give the precision of the table. At
        // quality 1 libjpeg scales its base values by 50, so a base of 16 would become 800; the
        // zero here shows that values were limited to 255.
        EXPECT_EQ(jpeg[dqt + 4] >> 4, 0) << "8-bit quantisation values at quality " << quality;
        EXPECT_NE(FindMarker(jpeg, 0xC0), 0u);
        const Decoded decoded = Djpeg(jpeg);
        EXPECT_EQ(decoded.width, 32);
        if (quality == 100) {
            ExpectNear(decoded.At(4, 4), TopLeft, 4, "quality 100");
        }
        sizes[i++] = jpeg.size();
    }
    // Index 0 belongs to quality 1 because the loop runs in that order.
    EXPECT_LT(sizes[0], sizes[1]);
}

TEST_F(JpegWriterTest, AnEmptyImageWritesNothing) {
    MemoryOutputStream stream;
    EXPECT_THROW(WriteJpeg(stream, RasterImage(0, 0), ImageIoParams{}), Error);
    EXPECT_TRUE(stream.Bytes().empty());

    const fs::path file = dir_ / "empty.jpg";
    // One zero side is enough to make an image empty. Unlike the stream case, the file has been
    // created by the time the error comes, so it remains with no bytes in it.
    EXPECT_THROW(SaveJpegFile(RasterImage(5, 0), ImageIoParams{}, file.string()), Error);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(JpegWriterTest, The65500PixelLimitHoldsInBothDirections) {
    // One pixel in the other direction keeps the test cheap while reaching the largest accepted
    // height.
    RasterImage tallest(1, 65500);
    tallest.Fill(0, 0, 255);
    const Bytes jpeg = Encode(tallest, ImageIoParams{});
    const Decoded decoded = Djpeg(jpeg);
    EXPECT_EQ(decoded.width, 1);
    EXPECT_EQ(decoded.height, 65500);

    for (const auto& [width, height] : {std::pair{1, 65501}, std::pair{65501, 1}}) {
        MemoryOutputStream stream;
        try {
            WriteJpeg(stream, RasterImage(width, height), ImageIoParams{});
            FAIL() << "no error for " << width << " x " << height;
        } catch (const Error& error) {
            // The text is compared literally, so the question mark is part of the message itself.
            EXPECT_STREQ(error.what(), "Maximum supported image dimension is ? pixels");
        }
        // The size is refused before the first byte goes out, so not even an SOI marker is left.
        EXPECT_TRUE(stream.Bytes().empty());
    }
}

TEST_F(JpegWriterTest, AnOversizedImageLeavesAnEmptyFile) {
    const fs::path file = dir_ / "tall.jpg";
    EXPECT_THROW(SaveJpegFile(RasterImage(1, 65501), ImageIoParams{}, file.string()), Error);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    // The file was closed: it can be written again at once.
    EXPECT_NO_THROW(SaveJpegFile(QuadrantImage(), ImageIoParams{}, file.string()));
    EXPECT_GT(fs::file_size(file), 0u);
}

// Records every write; accepts only `limit` bytes in all, or throws instead.
class RecordingStream : public OutputStream {
public:
    // The default limit is the largest size_t, which in practice means unlimited.
    explicit RecordingStream(std::size_t limit = SIZE_MAX, bool throws = false)
        : limit_(limit), throws_(throws) {}
    std::size_t Write(const void*, std::size_t count) override {
        // Records the size asked for, before the limit applies, so short and throwing writes are
        // counted too.
        writes.push_back(count);
        // The subtraction is unsigned and relies on position_ not passing limit_. Write keeps to
        // this by advancing no further than the remainder: with limit 1000, a first write of 65536
        // accepts 1000 and the next accepts 0.
        const std::size_t accepted = std::min(count, limit_ - position_);
        if (accepted < count && throws_) {
            throw Error("stream broke");
        }
        position_ += accepted;
        return accepted;
    }
    std::int64_t Position() const override { return static_cast<std::int64_t>(position_); }
    void Seek(std::int64_t position) override { position_ = static_cast<std::size_t>(position); }
    std::vector<std::size_t> writes;

private:
    std::size_t limit_;
    bool throws_;
    std::size_t position_ = 0;
};

// Noise does not compress, so the output spans several buffers.
RasterImage NoiseImage(int width, int height) {
    RasterImage image(width, height);
    // A fixed seed makes the noise, and with it the block count, the same on every run.
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 3 * width; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, which this kind of generator relies on. The
            // top byte is taken below because the low bits repeat after short periods.
            state = state * 1664525u + 1013904223u;
            image.Row(y)[x] = static_cast<std::uint8_t>(state >> 24);
        }
    }
    return image;
}

TEST_F(JpegWriterTest, OutputReachesTheStreamIn64KiBlocks) {
    ImageIoParams params;
    params.JpegQuality = 100;
    RecordingStream stream;
    // The picture has 256 * 512 * 3 = 393216 raw bytes, six blocks' worth, so even after encoding
    // at quality 100 at least three writes are expected.
    WriteJpeg(stream, NoiseImage(256, 512), params);
    ASSERT_GE(stream.writes.size(), 3u);
    // The last write is left out, since it carries the remainder. It is checked separately and
    // must not be empty.
    for (std::size_t i = 0; i + 1 < stream.writes.size(); ++i) {
        EXPECT_EQ(stream.writes[i], 65536u);
    }
    EXPECT_LE(stream.writes.back(), 65536u);
    EXPECT_GT(stream.writes.back(), 0u);
}

// Either way the writer stops with one error: the stream's own, or the short write.
TEST_F(JpegWriterTest, AShortOrFailingWriteStopsWithAnError) {
    for (bool throws : {false, true}) {
        ImageIoParams params;
        params.JpegQuality = 100;
        // The limit is far below one 64 KiB block, so the first block already fails, either by
        // returning 1000 or by throwing.
        RecordingStream stream(1000, throws);
        try {
            WriteJpeg(stream, NoiseImage(256, 512), params);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(),
                         throws ? "stream broke"
                                : "Cannot write the output. The output accepted fewer bytes than given");
        }
        // The row that filled the buffer may add a block or two; then nothing more.
        EXPECT_LE(stream.writes.size(), 3u) << (throws ? "throwing stream" : "short stream");
    }
}

TEST_F(JpegWriterTest, AFullDiskIsAnErrorNamingTheFile) {
    ImageIoParams params;
    params.JpegQuality = 100;
    try {
        // On Linux this device opens normally but refuses writes with "no space left", so the
        // failure arises while writing and not while creating the file.
        SaveJpegFile(NoiseImage(64, 64), params, "/dev/full");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Cannot write file \"/dev/full\". No space left on device");
        EXPECT_EQ(error.Path(), "/dev/full");
    }
}

TEST_F(JpegWriterTest, AnUnwritableFolderFailsWithTheCreateError) {
    std::ofstream(dir_ / "plain-file") << "x";
    // Using a plain file as a folder fails for every user, while a folder without write permission
    // would not stop root.
    const fs::path target = dir_ / "plain-file" / "out.jpg";
    try {
        SaveJpegFile(QuadrantImage(), ImageIoParams{}, target.string());
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + target.string() + "\". Not a directory");
    }
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(JpegWriterTest, FileAndMemoryOutputAreTheSameBytes) {
    // Neither 40 nor 24 is a multiple of 16, so the comparison also covers partly filled blocks at
    // the right and bottom edges.
    const RasterImage image = QuadrantImage(40, 24);
    ImageIoParams params;
    params.JpegQuality = 75;
    const fs::path file = dir_ / "same.jpg";
    SaveJpegFile(image, params, file.string());
    EXPECT_EQ(ReadAll(file), Encode(image, params));
}

}  // namespace
}  // namespace quoralt
