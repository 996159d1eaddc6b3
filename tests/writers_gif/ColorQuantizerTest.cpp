/*
 * Checks how the colours of a picture become indexes into a colour map of at most 256 entries.
 * Constructing a ColorQuantizer fills the caller's map and settles on one of three modes: grey
 * ramp, exact colours or network. IndexOf then answers for single colours. The tests build
 * pictures that lead to each mode and compare the answers with the map, whose entries are blue,
 * green, red like the pixels. The last test takes the quantizer as the reference for
 * ColorIndexCache.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "GifTestSupport.h"
#include "base/Error.h"
#include "writers/gif/ColorIndexCache.h"
#include "writers/gif/ColorQuantizer.h"

namespace quoralt {
namespace {

using gif_test::DistinctColor;
using Map = std::array<std::uint8_t, 768>;

// Image whose pixels take the given distinct colours in a scrambled first-appearance order.
RasterImage ImageOfDistinctColors(int colorCount, std::vector<int>* appearance = nullptr, int minPixels = 0) {
    const int width = 40;
    // Two pixels per colour, rounded up to whole rows: 256 colours need 512 pixels, so (512 + 39)
    // / 40 = 13 rows. The first colorCount pixels then show every colour once.
    const int height = std::max((2 * colorCount + width - 1) / width, (minPixels + width - 1) / width);
    RasterImage image(width, height);
    for (int p = 0; p < width * height; ++p) {
        // With 255 colours the order runs 3, 10, 17 and so on. A factor sharing a divisor with the
        // count would repeat some colours and never reach others.
        const int color = ((p % colorCount) * 7 + 3) % colorCount;  // 7 is coprime to the counts used
        std::uint8_t b = 0, g = 0, r = 0;
        DistinctColor(color, b, g, r);
        image.SetPixel(p % width, p / width, b, g, r);
        if (appearance != nullptr && p < colorCount) {
            appearance->push_back(color);
        }
    }
    return image;
}

TEST(ColorQuantizer, GreysOnlyGiveTheRampAndEachPixelItsLevel) {
    RasterImage text(30, 4);  // black text on white: two greys
    text.Fill(255, 255, 255);
    for (int x = 3; x < 20; x += 2) {
        text.SetPixel(x, 2, 0, 0, 0);
    }
    Map map{};
    const ColorQuantizer quantizer(text, map, 256);
    EXPECT_EQ(quantizer.GetMode(), ColorQuantizer::Mode::GreyRamp);
    for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(map[3 * i] == i && map[3 * i + 1] == i && map[3 * i + 2] == i) << "entry " << i;
    }
    // The picture holds only levels 0 and 255, yet every level must be found, because the ramp
    // does not depend on which greys occur.
    for (int level = 0; level < 256; ++level) {
        const auto v = static_cast<std::uint8_t>(level);
        EXPECT_EQ(quantizer.IndexOf(v, v, v), level);
    }

    Map half{};
    const ColorQuantizer coarse(text, half, 128);
    EXPECT_EQ(half[3 * 5], 10);  // 256 / 128 x 5
    // Entries are two levels apart here, so the odd level 201 goes to 201 / 2 = 100, rounded down.
    EXPECT_EQ(coarse.IndexOf(201, 201, 201), 100);
}

TEST(ColorQuantizer, UpTo256ColoursAreKeptExactlyInOrderOfFirstAppearance) {
    // Small pictures are searched, large ones (here 40 x 1000) use a table of every colour.
    for (const auto& [count, minPixels] :
         {std::pair{1, 0}, {3, 0}, {255, 0}, {256, 0}, {3, 40000}, {256, 40000}}) {
        SCOPED_TRACE(testing::Message() << count << " colours in at least " << minPixels << " pixels");
        std::vector<int> appearance;
        const RasterImage image = ImageOfDistinctColors(count, &appearance, minPixels);
        Map map;
        // The filler makes a write past the last colour visible; with 256 colours no entry is left
        // over to check.
        map.fill(0xEE);
        const ColorQuantizer quantizer(image, map, 256);
        ASSERT_EQ(quantizer.GetMode(), ColorQuantizer::Mode::ExactColors) << count;
        for (int i = 0; i < count; ++i) {
            std::uint8_t b = 0, g = 0, r = 0;
            DistinctColor(appearance[static_cast<std::size_t>(i)], b, g, r);
            ASSERT_TRUE(map[3 * i] == b && map[3 * i + 1] == g && map[3 * i + 2] == r)
                << count << ": entry " << i;
            EXPECT_EQ(quantizer.IndexOf(b, g, r), i);
        }
        for (std::size_t i = 3 * static_cast<std::size_t>(count); i < map.size(); ++i) {
            ASSERT_EQ(map[i], 0xEE) << "entries past the colours stay as they were";
        }
        if (count < 256) {
            // DistinctColor never yields black for these counts: red 0 comes only from colour 0,
            // whose green is 255.
            EXPECT_EQ(quantizer.IndexOf(0, 0, 0), -1) << "a colour the image lacks";
        }
    }
}

TEST(ColorQuantizer, The257thColourSelectsTheNetwork) {
    Map map{};
    const ColorQuantizer quantizer(ImageOfDistinctColors(257), map, 256);
    EXPECT_EQ(quantizer.GetMode(), ColorQuantizer::Mode::Network);
}

TEST(ColorQuantizer, NetworkMapColoursFindAnEqualEntry) {
    const RasterImage image = gif_test::MakeCaptureLikeImage(320, 700);
    Map map{};
    const ColorQuantizer quantizer(image, map, 256);
    ASSERT_EQ(quantizer.GetMode(), ColorQuantizer::Mode::Network);
    for (int i = 0; i < 256; ++i) {
        // Two entries may hold the same colour, so the search may return another index than i;
        // only the colours have to match.
        const int found = quantizer.IndexOf(map[3 * i], map[3 * i + 1], map[3 * i + 2]);
        ASSERT_GE(found, 0);
        EXPECT_TRUE(map[3 * found] == map[3 * i] && map[3 * found + 1] == map[3 * i + 1] &&
                    map[3 * found + 2] == map[3 * i + 2])
            << "entry " << i << " found " << found;
    }
    // Any colour maps to a nearest entry (city-block distance).
    for (int c = 0; c < 4096; ++c) {
        // Blue and green wrap around at 256 while red climbs one level every 16 steps, from 0 to
        // 255. For c = 1 the colour is blue 67, green 20, red 0.
        const auto b = static_cast<std::uint8_t>(c * 67), g = static_cast<std::uint8_t>(c * 13 + 7),
                   r = static_cast<std::uint8_t>(c >> 4);
        int best = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            best = std::min(
                best, std::abs(map[3 * i] - b) + std::abs(map[3 * i + 1] - g) + std::abs(map[3 * i + 2] - r));
        }
        // Distances are compared, not indexes, since several entries can be equally near.
        const int i = quantizer.IndexOf(b, g, r);
        ASSERT_EQ(std::abs(map[3 * i] - b) + std::abs(map[3 * i + 1] - g) + std::abs(map[3 * i + 2] - r),
                  best);
    }

    Map again{};
    const ColorQuantizer second(image, again, 256);
    EXPECT_EQ(map, again) << "the same image gives the same map";
}

TEST(ColorQuantizer, RefusesAMapTooSmallAndANetworkBelow128Colours) {
    std::array<std::uint8_t, 12> small{};
    // Twelve bytes hold four entries, enough for the three colours in the picture, but the size is
    // judged by the 256 colours asked for.
    EXPECT_THROW(ColorQuantizer(ImageOfDistinctColors(3), small, 256), Error);
    // This map does fit its 64 entries. The refusal comes from the 100 colours, which are too many
    // to keep exactly and so call for a network.
    std::array<std::uint8_t, 3 * 64> map64{};
    EXPECT_THROW(ColorQuantizer(ImageOfDistinctColors(100), map64, 64), Error);
}

TEST(ColorIndexCache, GivesExactlyTheQuantizerAnswersInEveryMode) {
    struct Case {
        const char* name;
        RasterImage image;
    };
    RasterImage greys(16, 16);
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        greys.SetPixel(i % 16, i / 16, v, v, v);
    }
    const Case cases[] = {{"grey ramp", greys},
                          {"exact colours", ImageOfDistinctColors(200)},
                          {"network", gif_test::MakeCaptureLikeImage(256, 400)}};
    for (const Case& c : cases) {
        Map map{};
        const ColorQuantizer quantizer(c.image, map, 256);
        ColorIndexCache tiny(quantizer, 4);  // 16 slots: constant eviction
        ColorIndexCache normal(quantizer);
        // A fixed start value repeats the same colours on each run. The 40 frequent ones are k *
        // 0x010203, so blue 3k, green 2k, red k, at most 117, 78 and 39 without a carry. None is
        // in the exact-colours picture, so there the caches must also repeat the answer for a
        // missing colour.
        std::uint32_t state = 12345;
        for (int n = 0; n < 60000; ++n) {
            state = state * 1103515245u + 12345u;
            // Mostly a small set of colours (hits), sometimes any colour (misses).
            const std::uint32_t color = (n % 5 == 0) ? (state >> 8) : ((state >> 16) % 40) * 0x010203u;
            const auto b = static_cast<std::uint8_t>(color), g = static_cast<std::uint8_t>(color >> 8),
                       r = static_cast<std::uint8_t>(color >> 16);
            const int expected = quantizer.IndexOf(b, g, r);
            ASSERT_EQ(tiny.IndexOf(b, g, r), expected) << c.name;
            ASSERT_EQ(normal.IndexOf(b, g, r), expected) << c.name;
        }
        // The pixel colours of the image itself.
        for (int y = 0; y < c.image.Height(); ++y) {
            // The caches still hold entries from the loop above, so stale slots would show up
            // here.
            for (int x = 0; x < c.image.Width(); ++x) {
                const std::uint8_t* p = c.image.Pixel(x, y);
                ASSERT_EQ(tiny.IndexOf(p[0], p[1], p[2]), quantizer.IndexOf(p[0], p[1], p[2])) << c.name;
            }
        }
    }
}

}  // namespace
}  // namespace quoralt
