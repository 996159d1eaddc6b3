/*
 * Checks the LZW image data of a GIF by encoding index arrays and reading them back with the
 * independent DecodeLzw. Encode collects the encoder's bytes in memory; EncodeAndDecode also
 * returns a trace of codes, code widths, sub-block sizes and table growth. Most tests therefore
 * examine not only the decoded indexes but also how the stream was built: when codes widen, when
 * the table is cleared and how data is cut into sub-blocks. Inputs are fixed patterns or seeded
 * noise, so each run sees the same data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GifTestSupport.h"
#include "writers/gif/GifLzwEncoder.h"

namespace quoralt {
namespace {

using gif_test::DecodeLzw;
using gif_test::LzwTrace;

std::vector<std::uint8_t> Encode(int width, int height, const std::vector<std::uint8_t>& indexes,
                                 int bitsPerPixel = 8, bool interlaced = false) {
    MemoryOutputStream stream;
    GifLzwEncode(stream, width, height, interlaced, indexes, bitsPerPixel);
    return stream.TakeBytes();
}

// The checks here are non-fatal, so the trace is returned and the caller's own checks still run
// after a failure.
LzwTrace EncodeAndDecode(int width, int height, const std::vector<std::uint8_t>& indexes,
                         int bitsPerPixel = 8) {
    const std::vector<std::uint8_t> data = Encode(width, height, indexes, bitsPerPixel);
    LzwTrace trace = DecodeLzw(data.data(), data.size());
    EXPECT_TRUE(trace.Terminated);
    EXPECT_EQ(trace.BytesUsed, data.size()) << "nothing after the terminator";
    return trace;
}

// A linear congruential generator modulo 2^32, whose low bits repeat with short periods; the value
// is taken from the top 12 bits instead. The same seed gives the same start for any count, so a
// longer array only extends a shorter one.
std::vector<std::uint8_t> Noise(std::size_t count, int colors, std::uint32_t seed) {
    std::vector<std::uint8_t> values(count);
    for (auto& v : values) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<std::uint8_t>((seed >> 20) % static_cast<std::uint32_t>(colors));
    }
    return values;
}

TEST(GifLzwEncode, OnePixelIsClearPixelEndAtNineBits) {
    // Codes 256, 5 and 257 of nine bits each are packed from the lowest bit up: 0x100 + (5 << 9) +
    // (257 << 18) = 0x4040B00, stored as 00 0B 04 04. Around them stand the code size 8, the
    // sub-block length 4 and the terminator 0.
    EXPECT_EQ(Encode(1, 1, {5}), (std::vector<std::uint8_t>{0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00}));
}

TEST(GifLzwEncode, ImageWithoutPixelsIsJustClearAndEnd) {
    const std::vector<std::uint8_t> data = Encode(0, 0, {});
    const LzwTrace trace = DecodeLzw(data.data(), data.size());
    EXPECT_EQ(trace.Codes, (std::vector<int>{256, 257}));
    EXPECT_TRUE(trace.Indexes.empty());
}

// The function receives width * height and must return exactly that many indexes, each below
// 2^bitsPerPixel.
struct RoundTrip {
    std::string name;
    int width;
    int height;
    int bitsPerPixel;
    std::function<std::vector<std::uint8_t>(std::size_t)> pixels;
};

void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.name; }

class GifLzwRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(GifLzwRoundTrip, DecodesToTheSameIndexesInSubBlocksOf254) {
    const RoundTrip& c = GetParam();
    const std::vector<std::uint8_t> indexes =
        c.pixels(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
    const LzwTrace trace = EncodeAndDecode(c.width, c.height, indexes, c.bitsPerPixel);
    // GIF allows no LZW code size below 2, so one-bit pictures are coded with size 2.
    EXPECT_EQ(trace.CodeSize, c.bitsPerPixel == 1 ? 2 : c.bitsPerPixel);
    ASSERT_EQ(trace.Indexes.size(), indexes.size());
    EXPECT_TRUE(trace.Indexes == indexes);
    // Only the last sub-block may be shorter, hence the loop stops one before the end.
    for (std::size_t i = 0; i + 1 < trace.SubBlockSizes.size(); ++i) {
        ASSERT_EQ(trace.SubBlockSizes[i], 254u) << "sub-block " << i;
    }
    ASSERT_FALSE(trace.SubBlockSizes.empty());
    EXPECT_LE(trace.SubBlockSizes.back(), 254u);
    const int codeSize = std::max(c.bitsPerPixel, 2);
    // The trace lists one count per clear after the first; codes after the last clear are not
    // listed, and a small picture may have none. A full table means 4096 - 256 - 2 = 3838
    // additions for 8 bits, 4078 for 4 bits and 4090 for one-bit pictures.
    for (const int adds : trace.TableAdds) {
        EXPECT_EQ(adds, 4096 - (1 << codeSize) - 2) << "a clear only when the table is full";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GifLzwRoundTrip,
    ::testing::Values(RoundTrip{"Noise256", 97, 61, 8, [](std::size_t n) { return Noise(n, 256, 1); }},
                      RoundTrip{"FewColours", 300, 200, 8, [](std::size_t n) { return Noise(n, 3, 2); }},
                      RoundTrip{"ZerosKeyZero", 1000, 300, 8,
                                [](std::size_t n) { return std::vector<std::uint8_t>(n, 0); }},
                      RoundTrip{"ZerosAndOnes", 640, 480, 8,
                                [](std::size_t n) {
                                    std::vector<std::uint8_t> v = Noise(n, 2, 3);
                                    for (std::size_t i = 0; i < n; i += 7) v[i] = 0;
                                    return v;
                                }},
                      RoundTrip{"OneBit", 123, 45, 1, [](std::size_t n) { return Noise(n, 2, 4); }},
                      RoundTrip{"FourBits", 200, 100, 4, [](std::size_t n) { return Noise(n, 16, 5); }}),
    [](const ::testing::TestParamInfo<RoundTrip>& param) { return param.param.name; });

// Width of every code between the first and the second clear, and the codes around the second.
void ExpectGrowthToTwelveBitsThenClear(const LzwTrace& trace) {
    // A recorded count proves that a second clear exists, so the search below cannot run off the
    // end. A failure here leaves only this helper, not the calling test.
    ASSERT_GE(trace.TableAdds.size(), 1u);
    EXPECT_EQ(trace.TableAdds[0], 3838) << "codes 258 to 4095";
    // Code 0 is the opening clear, so the search starts after it.
    std::size_t second = 1;
    while (trace.Codes[second] != 256) {
        ++second;
    }
    // Equal neighbours are collapsed, so the list shows each change of width once. A width that
    // shrank or skipped a step would break the expected sequence.
    std::vector<int> widths;
    for (std::size_t i = 0; i < second; ++i) {
        if (widths.empty() || widths.back() != trace.Widths[i]) {
            widths.push_back(trace.Widths[i]);
        }
    }
    EXPECT_EQ(widths, (std::vector<int>{9, 10, 11, 12}));
    EXPECT_EQ(trace.Widths[second - 1], 12) << "the pending code";
    EXPECT_EQ(trace.Widths[second], 12) << "the clear code after a full table";
    EXPECT_EQ(trace.Widths[second + 1], 9) << "the code after the clear";
}

TEST(GifLzwEncode, ALongRunGrowsTheCodesTo12BitsAndClearsAfter3838Codes) {
    // A run of one index adds one code per emitted code: 1 + 2 + ... + 3838
    // pixels fill the table; a few more make the encoder clear it.
    const int width = 2000;
    // 3838 * 3839 / 2 = 7,367,041 pixels fill the table, and 2000 * 3700 = 7,400,000 go beyond
    // that.
    const int height = 3700;
    const LzwTrace trace = EncodeAndDecode(width, height, std::vector<std::uint8_t>(width * height, 1));
    ExpectGrowthToTwelveBitsThenClear(trace);
    // After the clear and the plain index 1, the code at position i is 256 + i; position 3839
    // therefore holds 4095, the last code there is.
    EXPECT_EQ(trace.Codes[3838 + 1], 3838 + 257) << "run codes 258, 259, ... in order";
    EXPECT_EQ(trace.Indexes.size(), static_cast<std::size_t>(width) * height);
}

TEST(GifLzwEncode, NoiseFillsTheTableAndClearsLikewise) {
    const std::vector<std::uint8_t> indexes = Noise(20000, 256, 9);
    const LzwTrace trace = EncodeAndDecode(200, 100, indexes);
    ExpectGrowthToTwelveBitsThenClear(trace);
    // In noise nearly every pair is new, so there is almost one code per pixel and 20000 pixels
    // fill the table several times.
    EXPECT_GE(trace.TableAdds.size(), 3u);
}

TEST(GifLzwEncode, AKeyZeroSlotEndsTheProbe) {
    // 16 1 puts key (1,16) into slot 0; "0 0" then lands in slot 5002 with key 0;
    // 32 2 probes from slot 0, stops at that key 0 and takes the slot over, so
    // the last "0 0" is not found again and goes out as two codes.
    const std::vector<std::uint8_t> indexes{16, 1, 0, 0, 32, 2, 0, 0};
    const LzwTrace trace = EncodeAndDecode(8, 1, indexes);
    // The first "0 0" became code 260, after 258 for "16 1" and 259 for "1 0". Had the pair been
    // found again, 260 would replace the last two zeros. The stream gets longer, but still decodes
    // to the same indexes.
    EXPECT_EQ(trace.Codes, (std::vector<int>{256, 16, 1, 0, 0, 32, 2, 0, 0, 257}));
    EXPECT_EQ(trace.Indexes, indexes);
}

TEST(GifLzwEncode, DataOfAnExactMultipleOf254EndsWithAFullBlockAndTheTerminator) {
    int found = 0;
    // The payload size cannot be set directly, so growing lengths are tried until two of them
    // happen to fill whole sub-blocks.
    for (int n = 400; n < 4000 && found < 2; ++n) {
        const std::vector<std::uint8_t> indexes = Noise(static_cast<std::size_t>(n), 256, 77);
        const std::vector<std::uint8_t> data = Encode(n, 1, indexes);
        const LzwTrace trace = DecodeLzw(data.data(), data.size());
        std::size_t payload = 0;
        for (const std::size_t size : trace.SubBlockSizes) {
            payload += size;
        }
        if (payload % 254 != 0) {
            continue;
        }
        ++found;
        // code size, k x (254 + its size byte), terminator
        EXPECT_EQ(data.size(), 1 + trace.SubBlockSizes.size() * 255 + 1) << n << " pixels";
        // The last 256 bytes are one size byte, 254 data bytes and the terminator. With two
        // sub-blocks the data has 512 bytes and the second size byte is at 256.
        EXPECT_EQ(data[data.size() - 256], 254) << "the last sub-block is full";
        EXPECT_EQ(data.back(), 0);
        EXPECT_EQ(trace.Indexes, indexes);
    }
    EXPECT_EQ(found, 2) << "found two lengths that fill whole sub-blocks";
}

TEST(GifLzwEncode, InterlacedFeedsTheFourPasses) {
    // Each row is one pixel holding its own row number, so the decoded indexes spell out the order
    // in which rows were fed. The passes take rows 0, 8, ..., then 4, 12, ..., then 2, 6, ...,
    // then the odd ones; in the small heights some passes are empty.
    const std::vector<std::pair<int, std::vector<std::uint8_t>>> cases = {
        {1, {0}},
        {2, {0, 1}},
        {3, {0, 2, 1}},
        {5, {0, 4, 2, 1, 3}},
        {11, {0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9}},
        {17, {0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}}};
    for (const auto& [height, order] : cases) {
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            rows[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(y);
        }
        const std::vector<std::uint8_t> data = Encode(1, height, rows, 8, true);
        EXPECT_EQ(DecodeLzw(data.data(), data.size()).Indexes, order) << height << " rows";
        const std::vector<std::uint8_t> straight = Encode(1, height, rows, 8, false);
        EXPECT_EQ(DecodeLzw(straight.data(), straight.size()).Indexes, rows) << height << " rows";
    }
}

}  // namespace
}  // namespace quoralt
