/*
 * Checks the GIF writer by the bytes it produces and by the errors it raises. Small pictures are
 * written to memory and compared byte for byte, or read back with giflib, so that an independent
 * reader confirms the result. WriteToMemory also supplies the reference bytes for the short-write
 * and file tests. The SaveGifFile tests use the real file system, including /dev/full, and expect
 * the system's own error texts. Offsets into a file rest on a fixed layout: 13 bytes of header and
 * screen descriptor, 768 of colour table, 8 of graphic control extension, 10 of image descriptor,
 * then the image data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GifTestSupport.h"
#include "base/Error.h"
#include "writers/gif/GifWriter.h"

namespace quoralt {
namespace {

using Bytes = std::vector<std::uint8_t>;
using gif_test::LimitedOutputStream;
using gif_test::TempPath;

Bytes WriteToMemory(const RasterImage& image, const ImageIoParams& params = {}) {
    MemoryOutputStream stream;
    WriteGif(stream, image, params);
    return stream.TakeBytes();
}

// Takes ints so that computed values such as c.background can stand in the list; a list of bytes
// would reject them as narrowing. Each value keeps its low 8 bits.
void Append(Bytes& bytes, std::initializer_list<int> values) {
    for (const int v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
}

// The background index is expected twice in the file: in the screen descriptor and as the
// transparent index of the graphic control extension.
struct OnePixelCase {
    const char* name;
    std::uint8_t blue, green, red;
    int background;  // IndexOf(black), -1 stored as 255
    Bytes table;     // the first entries of the colour table, red-green-blue
    Bytes data;      // image data block
};

TEST(WriteGif, OnePixelFileByteForByte) {
    Bytes ramp;
    for (int i = 0; i < 256; ++i) {
        Append(ramp, {i, i, i});
    }
    // The data blocks hold 9-bit codes, lowest bit first: clear (256), the pixel, end (257). For
    // pixel 5, 256 + (5 << 9) + (257 << 18) gives the bytes 00 0B 04 04; for pixel 0 the second
    // byte is 01. Around them stand the code size 8, the length 4 and the closing zero.
    const OnePixelCase cases[] = {
        // A grey pixel of level 5: the grey ramp, pixel index 5, black is index 0.
        {"grey 5", 5, 5, 5, 0, ramp, {0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00}},
        // A coloured pixel: one exact colour at index 0, black unknown (255).
        {"one colour", 0x30, 0x20, 0x10, 255, {0x10, 0x20, 0x30}, {0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00}},
    };
    for (const OnePixelCase& c : cases) {
        RasterImage image(1, 1);
        image.SetPixel(0, 0, c.blue, c.green, c.red);
        Bytes expected{'G', 'I', 'F', '8', '9', 'a'};
        // Width and height are two bytes each, low byte first. 0xF7 announces a global table of
        // 256 entries.
        Append(expected, {1, 0, 1, 0, 0xF7, c.background, 0});
        Bytes table = c.table;
        table.resize(768, 0);  // entries the reduction leaves unused are black
        expected.insert(expected.end(), table.begin(), table.end());
        // Flags 0x08 mean disposal method 2 without transparency, so the index in the seventh byte
        // has no effect on display.
        Append(expected, {0x21, 0xF9, 4, 0x08, 0, 0, c.background, 0});
        Append(expected, {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0});
        expected.insert(expected.end(), c.data.begin(), c.data.end());
        Append(expected, {0x21, 0xFE, 0x00, 0x3B});

        const Bytes written = WriteToMemory(image);
        // 13 + 768 + 8 + 10 + 7 bytes of image data + 4 for the empty comment and the trailer.
        EXPECT_EQ(written.size(), 810u) << c.name;
        EXPECT_EQ(written, expected) << c.name;
    }
}

TEST(WriteGif, WritesTheGifFieldsOfTheParameterSet) {
    const RasterImage image = gif_test::MakeFewColorImage(19, 11, 20);
    ImageIoParams params;
    params.GifVersion = "GIF87a and more";
    params.GifImageLeft = 70000;  // low 16 bits: 4464
    params.GifImageTop = 3;
    params.GifDelayTime = 300;
    params.GifTransparent = true;
    std::uint8_t b = 0, g = 0, r = 0;
    // DistinctColor fills blue, green, red, while RgbColour takes red, green, blue; keep the swap
    // when adding colours.
    gif_test::DistinctColor(4, b, g, r);
    params.GifTransparentColor = RgbColour(r, g, b);
    gif_test::DistinctColor(7, b, g, r);
    params.GifBackground = RgbColour(r, g, b);
    params.GifDisposal = 1;
    params.GifInterlaced = true;
    params.GifComments = {"first line", "", std::string(300, 'x')};

    const Bytes file = WriteToMemory(image, params);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
    const gif_test::DecodedGif decoded = gif_test::DecodeWithGiflib(file);
    // Turns a table index back into a colour, so the checks hold wherever the quantiser places a
    // colour.
    const auto entry = [&](int index) {
        const std::size_t at = 3 * static_cast<std::size_t>(index);
        return RgbColour(decoded.ColorTable[at], decoded.ColorTable[at + 1], decoded.ColorTable[at + 2]);
    };
    EXPECT_EQ(entry(decoded.BackgroundIndex), params.GifBackground);
    EXPECT_TRUE(decoded.Interlaced);
    EXPECT_EQ(decoded.Pixels, image);

    const std::size_t control = 13 + 768;
    // 0x05 is disposal 1 shifted left by two, plus the transparency bit.
    EXPECT_EQ(Bytes(file.begin() + control, file.begin() + control + 4), (Bytes{0x21, 0xF9, 4, 0x05}));
    EXPECT_EQ(file[control + 4] | file[control + 5] << 8, 300);
    EXPECT_EQ(entry(file[control + 6]), params.GifTransparentColor);
    const std::size_t descriptor = control + 8;
    // 4464 is 0x1170, hence 0x70, 0x11. The last byte, 0x40, is the interlace flag.
    EXPECT_EQ(Bytes(file.begin() + descriptor, file.begin() + descriptor + 10),
              (Bytes{0x2C, 0x70, 0x11, 3, 0, 19, 0, 11, 0, 0x40}));

    // The comment: one sub-block per line; the empty line is left out and the
    // 300-byte line split, as a sub-block holds at most 255 bytes.
    const std::string first = "first line";
    Bytes comment{0x21, 0xFE, static_cast<std::uint8_t>(first.size())};
    comment.reserve(3 + first.size() + 1 + 255 + 1 + 45 + 1);
    comment.insert(comment.end(), first.begin(), first.end());
    comment.push_back(255);
    comment.insert(comment.end(), 255, 'x');
    comment.push_back(45);
    comment.insert(comment.end(), 45, 'x');
    Append(comment, {0, 0x3B});
    ASSERT_GE(file.size(), comment.size());
    // Comparing the tail of the file avoids having to know the length of the compressed data
    // before it.
    EXPECT_EQ(Bytes(file.end() - static_cast<std::ptrdiff_t>(comment.size()), file.end()), comment);
}

TEST(WriteGif, EmptyCommentsGiveTheBareCommentExtension) {
    const Bytes file = WriteToMemory(gif_test::MakeCaptureLikeImage(50, 40));
    EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{0x21, 0xFE, 0x00, 0x3B}));
    // Byte 10 holds the packed flags of the screen descriptor.
    EXPECT_EQ(file[10], 0xF7);
    EXPECT_EQ(file[12], 0);                // aspect
    EXPECT_EQ(file[13 + 768 + 8 + 9], 0);  // not interlaced
}

TEST(WriteGif, AShortWriteStopsWithAnErrorAtTheCheckpoints) {
    const RasterImage image = gif_test::MakeFewColorImage(64, 48, 9);
    const Bytes full = WriteToMemory(image);
    // Offset of the first image data byte, 799. The writer behaves differently on a refusal before
    // and after this point.
    const std::size_t throughDescriptor = 13 + 768 + 8 + 10;
    // The limits cut inside the signature, right after the screen descriptor, inside the colour
    // table, on both sides of the image data's start, inside the comment and just before the
    // trailer. The last one lets the whole file through.
    const std::size_t limits[] = {0,
                                  5,
                                  13,
                                  500,
                                  throughDescriptor - 1,
                                  throughDescriptor,
                                  throughDescriptor + 50,
                                  full.size() - 3,
                                  full.size() - 1,
                                  full.size()};
    for (const std::size_t limit : limits) {
        LimitedOutputStream stream(limit);
        if (limit < full.size()) {
            EXPECT_THROW(WriteGif(stream, image, {}), Error) << "limit " << limit;
        } else {
            EXPECT_NO_THROW(WriteGif(stream, image, {}));
        }
        // What was accepted must be an exact prefix of the full file, so nothing is skipped or
        // reordered around the failure.
        EXPECT_EQ(stream.Bytes(), Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(limit)));
        if (limit < throughDescriptor) {
            // A refused header or table ends the writer before the image data.
            EXPECT_LE(stream.Requested(), throughDescriptor) << "limit " << limit;
        } else {
            // A failure in the image data goes unnoticed until the comment is written.
            EXPECT_GE(stream.Requested(), full.size() - 1) << "limit " << limit;
        }
    }
}

TEST(SaveGifFile, WritesTheFileOverAnOlderOne) {
    const RasterImage image = gif_test::MakeFewColorImage(33, 21, 5);
    TempPath path(".gif");
    // The temporary stream closes at the end of this statement, so the old content is on file
    // before the save. Without truncation its tail would remain and the comparison would fail.
    std::ofstream(path.Path()) << std::string(5000, 'z');  // an older, longer file is replaced
    SaveGifFile(image, {}, path.Path());
    EXPECT_EQ(gif_test::ReadFileBytes(path.Path()), WriteToMemory(image));
}

// /dev/full opens normally and refuses the data, so this covers a failure while writing, where the
// next test covers one while opening.
TEST(SaveGifFile, AFullDiskIsAnErrorNamingTheFile) {
    try {
        SaveGifFile(gif_test::MakeFewColorImage(8, 8, 3), {}, "/dev/full");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Cannot write file \"/dev/full\". No space left on device");
    }
}

TEST(SaveGifFile, CannotCreateFileNamesThePathAndTheReason) {
    try {
        SaveGifFile(gif_test::MakeFewColorImage(4, 4, 2), {}, "/nonexistent-folder/page.gif");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot create file \"/nonexistent-folder/page.gif\". No such file or directory");
    }
}

// Sizes are stored in 16 bits, so 65536 would wrap to 0. Both entry points must refuse before any
// output exists.
TEST(SaveGifFile, RefusesImagesTheFormatCannotHoldBeforeCreatingTheFile) {
    struct Case {
        int width, height;
        const char* message;
    };
    const Case cases[] = {
        {65536, 1, "The image is too large for a GIF file: 65536 x 1 pixels (at most 65535 on a side)"},
        {2, 65536, "The image is too large for a GIF file: 2 x 65536 pixels (at most 65535 on a side)"},
        {0, 0, "The image is empty; there is nothing to save as GIF"},
    };
    for (const Case& c : cases) {
        TempPath path(".gif");
        try {
            SaveGifFile(RasterImage(c.width, c.height), {}, path.Path());
            // ADD_FAILURE does not leave the function as FAIL does, so the remaining cases still
            // run.
            ADD_FAILURE() << "no error for " << c.width << " x " << c.height;
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_FALSE(std::filesystem::exists(path.Path())) << "no file is created";
        MemoryOutputStream stream;
        EXPECT_THROW(WriteGif(stream, RasterImage(c.width, c.height), {}), Error);
        EXPECT_TRUE(stream.Bytes().empty());
    }
}

TEST(SaveGifFile, TheWidestImageTheFormatHoldsIsWritten) {
    RasterImage image(65535, 2);
    image.Fill(10, 200, 30);
    // A single different pixel in the last column of the last row shows a lost or shifted end of
    // row, which a uniform picture would hide.
    image.SetPixel(65534, 1, 0, 0, 255);
    TempPath path(".gif");
    SaveGifFile(image, {}, path.Path());
    const gif_test::DecodedGif decoded = gif_test::DecodeWithGiflib(gif_test::ReadFileBytes(path.Path()));
    EXPECT_EQ(decoded.ScreenWidth, 65535);
    EXPECT_EQ(decoded.Pixels, image);
}

}  // namespace
}  // namespace quoralt
