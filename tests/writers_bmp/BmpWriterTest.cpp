/*
 * Checks the BMP writer in memory, against header fields and row layouts worked out by hand, and
 * on disk, where ImageMagick reads a file back and failures must give exact messages. Most
 * expected pixels are computed from their position, because the test images carry their
 * coordinates in their colours. A stream with limited room shows what is left behind when writing
 * breaks off.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Error.h"
#include "image/OutputStream.h"
#include "writers/bmp/BmpWriter.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Low byte first, as BMP stores its numbers: 3A 00 00 00 gives 58. The index is not checked, so
// callers make sure of the size beforehand.
std::uint32_t U32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}

std::uint16_t U16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// A file that cannot be opened gives an empty result, which the caller's size check then catches.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every pixel different: its bytes encode x and y, so swapped channels and
// flipped rows or columns all show.
RasterImage CodedImage(int width, int height) {
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Channels go in as blue, green, red. The third one wraps once x + y reaches 56, so
            // tests that compare it with the plain sum need small images.
            image.SetPixel(x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                           static_cast<std::uint8_t>(200 + x + y));
        }
    }
    return image;
}

Bytes Write(const RasterImage& image, const ImageIoParams& params = {}) {
    MemoryOutputStream stream;
    WriteBmp(stream, image, params);
    return stream.Bytes();
}

TEST(BmpWriter, OnePixelIsTheExact58ByteFile) {
    RasterImage image(1, 1);
    image.SetPixel(0, 0, 0x11, 0x22, 0x33);
    // The size 0x3A is 58: 54 header bytes, three colour bytes and one of padding. The pixel
    // offset 0x36 is 54, and 0x2E23 is 11811 pixels per metre, which is 300 dpi.
    const Bytes expected = {
        0x42, 0x4D, 0x3A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,  // file header
        0x28, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x23, 0x2E, 0x00, 0x00,
        0x23, 0x2E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,  // information header
        0x11, 0x22, 0x33, 0x00,                                                  // blue, green, red, padding
    };
    EXPECT_EQ(Write(image), expected);
}

TEST(BmpWriter, RowsArePaddedBottomUpAndKeepBlueGreenRed) {
    for (int width : {3, 4, 5}) {
        const int height = 3;
        // Rows take three bytes per pixel, rounded up to a multiple of four: 9 becomes 12, 12
        // stays 12 and 15 becomes 16. The three widths thus cover three, no and one padding bytes.
        const std::size_t rowBytes = width == 5 ? 16u : 12u;
        const Bytes bmp = Write(CodedImage(width, height));
        ASSERT_EQ(bmp.size(), 54 + height * rowBytes) << "width " << width;
        EXPECT_EQ(U32(bmp, 2), bmp.size());
        EXPECT_EQ(U32(bmp, 10), 54u);
        EXPECT_EQ(static_cast<int>(U32(bmp, 18)), width);
        // A positive height tells BMP readers that the rows run from bottom to top.
        EXPECT_EQ(static_cast<int>(U32(bmp, 22)), height);
        EXPECT_EQ(U16(bmp, 28), 24);
        EXPECT_EQ(U32(bmp, 34), height * rowBytes);
        for (int fileRow = 0; fileRow < height; ++fileRow) {
            const int y = height - 1 - fileRow;  // the bottom row comes first
            const std::size_t rowStart = 54 + static_cast<std::size_t>(fileRow) * rowBytes;
            for (int x = 0; x < width; ++x) {
                const std::size_t p = rowStart + 3 * static_cast<std::size_t>(x);
                EXPECT_EQ(bmp[p], x);
                EXPECT_EQ(bmp[p + 1], y);
                EXPECT_EQ(bmp[p + 2], 200 + x + y);
            }
            for (std::size_t pad = 3 * static_cast<std::size_t>(width); pad < rowBytes; ++pad) {
                EXPECT_EQ(bmp[rowStart + pad], 0) << "padding, width " << width;
            }
        }
    }
}

TEST(BmpWriter, ATallImageWrittenInBlocksKeepsEveryRowInPlace) {
    // 16-byte rows, 300,000 of them: more than one block, and a part block at the end.
    const int width = 5;
    const int height = 300000;
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        // The row number is spread over three bytes, since a single one would repeat every 256
        // rows and could hide a misplaced block. Row 299999 is 0x0493DF and gives DF, 93, 04.
        image.SetPixel(0, y, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8),
                       static_cast<std::uint8_t>(y >> 16));
        // Marks the far end of the row, so that a row cut short or shifted shows too.
        image.SetPixel(width - 1, y, 7, 8, 9);
    }
    const Bytes bmp = Write(image);
    const std::size_t rowBytes = 16;
    ASSERT_EQ(bmp.size(), 54 + height * rowBytes);
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        const int y = height - 1 - fileRow;
        // Compares all 16 bytes, padding included, so a row in memory must have the same layout as
        // a row in the file. The assertion stops at the first bad row instead of reporting
        // thousands.
        ASSERT_EQ(
            std::memcmp(&bmp[54 + static_cast<std::size_t>(fileRow) * rowBytes], image.Row(y), rowBytes), 0)
            << "file row " << fileRow;
    }
}

TEST(BmpWriter, ResolutionIsRoundedPixelsPerMetre) {
    // One inch is 0.0254 m: 72 / 0.0254 is 2834.6 and rounds up to 2835, while 1 / 0.0254 is 39.37
    // and rounds down to 39. Negative values round symmetrically.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{300, 11811}, {72, 2835},  {96, 3780},    {0, 0},
                                                           {1, 39},      {127, 5000}, {-300, -11811}};
    for (const auto& [dpi, perMetre] : cases) {
        EXPECT_EQ(DpiToPixelsPerMetre(dpi), perMetre) << dpi;
    }
    ImageIoParams params;
    // The two resolutions differ so that swapped axes would show at offsets 38 and 42.
    params.DpiX = 72;
    params.DpiY = 96;
    const Bytes bmp = Write(RasterImage(2, 2), params);
    EXPECT_EQ(U32(bmp, 38), 2835u);
    EXPECT_EQ(U32(bmp, 42), 3780u);
}

TEST(BmpWriter, OffsetsAreRelativeToTheStartPosition) {
    MemoryOutputStream stream;
    // Six foreign bytes ahead of the image expose any seek or offset counted from the start of the
    // stream. Without them, the result must equal an image written at position 0.
    stream.Write("prefix", 6);
    WriteBmp(stream, CodedImage(2, 2), ImageIoParams{});
    const Bytes& all = stream.Bytes();
    ASSERT_EQ(all.size(), 6u + 54 + 2 * 8);
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(all.size()));
    const Bytes bmp(all.begin() + 6, all.end());
    EXPECT_EQ(bmp, Write(CodedImage(2, 2)));
}

// Accepts `limit` bytes in all; every later write is short.
class FailingStream : public OutputStream {
public:
    explicit FailingStream(std::size_t limit) : limit_(limit) {}
    std::size_t Write(const void* data, std::size_t count) override {
        ++writes;
        // Room is measured from the current position, so after a seek back to the start a header
        // rewrite would be accepted and become visible in the bytes. The comparison keeps the
        // unsigned subtraction from wrapping when the position lies past the limit.
        const std::size_t room = position_ < limit_ ? limit_ - position_ : 0;
        const std::size_t accepted = std::min(count, room);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // Grows only when needed, so writing after a seek back replaces bytes in place and keeps
        // the rest.
        if (bytes_.size() < position_ + accepted) {
            bytes_.resize(position_ + accepted);
        }
        std::copy(bytes, bytes + accepted, bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
        position_ += accepted;
        return accepted;
    }
    std::int64_t Position() const override { return static_cast<std::int64_t>(position_); }
    void Seek(std::int64_t position) override { position_ = static_cast<std::size_t>(position); }
    const Bytes& WrittenBytes() const { return bytes_; }
    int writes = 0;

private:
    std::size_t limit_;
    std::size_t position_ = 0;
    Bytes bytes_;
};

TEST(BmpWriter, AFailedWriteMidwayKeepsThePlaceholderHeaders) {
    const int height = 10;
    // The limit is 107. After 54 header bytes, 53 of the 120 pixel bytes fit: four rows of 12 and
    // five bytes of the next.
    FailingStream stream(54 + 12 * 4 + 5);  // fails inside the fifth row
    EXPECT_THROW(WriteBmp(stream, CodedImage(4, height), ImageIoParams{}), Error);
    // The ten small rows go out as one block: nothing after the failing write, no header rewrite.
    EXPECT_EQ(stream.writes, 2 + 1);
    const Bytes& bmp = stream.WrittenBytes();
    // The reads below do not check their index, so a shorter result has to end the test here.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // Zeros here show that these fields get their values only after the pixel data has been
    // written.
    EXPECT_EQ(U32(bmp, 2), 0u) << "file size";
    EXPECT_EQ(U32(bmp, 10), 0u) << "pixel offset";
    EXPECT_EQ(U16(bmp, 28), 0) << "bits per pixel";
    EXPECT_EQ(U32(bmp, 34), 0u) << "image size";
    EXPECT_EQ(U32(bmp, 18), 4u) << "the width is final from the start";
}

class BmpFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests within one process
        // reuse the name, so each relies on the previous TearDown.
        dir_ = fs::temp_directory_path() / ("quoralt-bmp-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(BmpFileTest, ImageMagickReadsTheFileAsWritten) {
    const RasterImage image = CodedImage(5, 3);
    const fs::path file = dir_ / "coded.bmp";
    SaveBmpFile(image, ImageIoParams{}, file.string());
    const fs::path rgb = dir_ / "coded.rgb";
    // The rgb: format is bare pixel data, top row first, without header or padding, hence 45 bytes
    // for 5 by 3 pixels. The single quotes hold as long as the path contains none itself.
    const std::string command =
        "/usr/bin/convert '" + file.string() + "' -depth 8 'rgb:" + rgb.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes pixels = ReadAll(rgb);
    ASSERT_EQ(pixels.size(), 5u * 3u * 3u);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Pixel (2, 1) starts at 3 * (1 * 5 + 2) = 21 and must read 203, 1, 2.
            const std::size_t p = 3 * static_cast<std::size_t>(y * 5 + x);
            EXPECT_EQ(pixels[p], 200 + x + y) << x << "," << y;  // red first
            EXPECT_EQ(pixels[p + 1], y);
            EXPECT_EQ(pixels[p + 2], x);
        }
    }
}

TEST_F(BmpFileTest, ReplacesAnExistingFileAndClearsTheFlag) {
    const fs::path file = dir_ / "again.bmp";
    // The temporary stream closes at the end of this statement, so the 1000 bytes are on disk
    // before the save. Being longer than the new file, they would show in its size if it were not
    // truncated.
    std::ofstream(file) << std::string(1000, 'x');
    SaveBmpFile(CodedImage(1, 1), ImageIoParams{}, file.string());
    EXPECT_EQ(fs::file_size(file), 58u);
}

TEST_F(BmpFileTest, CreationAndWriteFailures) {
    // A plain file used as a folder makes creation fail whatever the user's rights, even for root.
    std::ofstream(dir_ / "plain-file") << "x";
    const fs::path target = dir_ / "plain-file" / "out.bmp";
    try {
        SaveBmpFile(CodedImage(2, 2), ImageIoParams{}, target.string());
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + target.string() + "\". Not a directory");
    }
    try {
        // This device can be opened but refuses every write for lack of space, so the error must
        // come from writing, not from creating.
        SaveBmpFile(CodedImage(2, 2), ImageIoParams{}, "/dev/full");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Cannot write file \"/dev/full\". No space left on device");
    }
}

}  // namespace
}  // namespace quoralt
