// The gallery's thumbnails, their perceptual hash, and the grouping of pages alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/compare/PerceptualHash.h"

namespace quoralt {
namespace {

struct Block {
    int X, Y, Width, Height;
    std::uint8_t Grey;
};

// A page drawn as a web page's layout is: a background and blocks on it, placed in
// thousandths of the page so the same layout can be drawn at any size.
RasterImage Layout(int width, int height, std::uint8_t background, const std::vector<Block>& blocks) {
    RasterImage image(width, height);
    image.Fill(background, background, background);
    for (const Block& b : blocks) {
        for (int y = b.Y * height / 1000; y < (b.Y + b.Height) * height / 1000; ++y) {
            for (int x = b.X * width / 1000; x < (b.X + b.Width) * width / 1000; ++x) {
                image.SetPixel(x, y, b.Grey, b.Grey, b.Grey);
            }
        }
    }
    return image;
}

// A header, a left column of text lines and a picture on the right.
const std::vector<Block> Article = {{0, 0, 1000, 90, 40},   {60, 150, 500, 30, 80},
                                    {60, 220, 520, 20, 90}, {60, 270, 480, 20, 90},
                                    {60, 320, 500, 20, 90}, {650, 150, 300, 400, 150}};
// A grid of six cards.
const std::vector<Block> Cards = {{50, 100, 270, 350, 60},  {365, 100, 270, 350, 60},
                                  {680, 100, 270, 350, 60}, {50, 550, 270, 350, 60},
                                  {365, 550, 270, 350, 60}, {680, 550, 270, 350, 60}};
// One large picture with a caption under it.
const std::vector<Block> Hero = {{0, 0, 1000, 700, 30}, {300, 780, 400, 40, 120}};

std::vector<Block> Moved(std::vector<Block> blocks, int dx, int dy) {
    for (Block& b : blocks) {
        b.X += dx;
        b.Y += dy;
    }
    return blocks;
}

std::vector<Block> Lighter(std::vector<Block> blocks, int by) {
    for (Block& b : blocks) {
        b.Grey = static_cast<std::uint8_t>(b.Grey + by);
    }
    return blocks;
}

struct LikenessCase {
    const char* Name;
    RasterImage First, Second;
    bool Alike;  // within the gallery's 10 bits
};

TEST(PerceptualHash, PagesAlikeAreNearAndOtherLayoutsFar) {
    const LikenessCase cases[] = {
        {"the same picture", Layout(320, 240, 250, Article), Layout(320, 240, 250, Article), true},
        {"colours a little lighter", Layout(320, 240, 250, Article),
         Layout(320, 240, 240, Lighter(Article, 25)), true},
        {"moved by a few pixels", Layout(320, 240, 250, Article), Layout(320, 240, 250, Moved(Article, 6, 8)),
         true},
        {"another size of the same layout", Layout(320, 240, 250, Article), Layout(256, 192, 250, Article),
         true},
        {"article against cards", Layout(320, 240, 250, Article), Layout(320, 240, 250, Cards), false},
        {"article against a hero picture", Layout(320, 240, 250, Article), Layout(320, 240, 250, Hero),
         false},
        {"cards against a hero picture", Layout(320, 240, 250, Cards), Layout(320, 240, 250, Hero), false},
    };
    for (const LikenessCase& c : cases) {
        const int distance = HammingDistance(PerceptualHash(c.First), PerceptualHash(c.Second));
        if (c.Alike) {
            EXPECT_LE(distance, 10) << c.Name;
        } else {
            EXPECT_GT(distance, 10) << c.Name;
        }
    }
}

TEST(PerceptualHash, SameLayoutSameHashAndEmptyIsZero) {
    EXPECT_EQ(PerceptualHash(Layout(320, 240, 250, Cards)), PerceptualHash(Layout(320, 240, 250, Cards)));
    EXPECT_EQ(PerceptualHash(RasterImage()), 0u);
    // Half of the 63 bits after the average stand above the median.
    const std::uint64_t hash = PerceptualHash(Layout(320, 240, 250, Article));
    EXPECT_GE(HammingDistance(hash, 0), 20);
    EXPECT_LE(HammingDistance(hash, 0), 40);
}

TEST(PerceptualHash, HammingDistanceCountsDifferingBits) {
    EXPECT_EQ(HammingDistance(0, 0), 0);
    EXPECT_EQ(HammingDistance(0b1011, 0b0001), 2);
    EXPECT_EQ(HammingDistance(~std::uint64_t{0}, 0), 64);
}

// n low bits set: a hash n bits away from 0.
std::uint64_t Bits(int n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

TEST(GroupSimilar, EachJoinsTheFirstGroupWhoseFirstPageIsNear) {
    const struct {
        const char* Name;
        std::vector<std::uint64_t> Hashes;
        std::vector<std::size_t> Groups;
    } cases[] = {
        {"none", {}, {}},
        {"one", {Bits(3)}, {0}},
        {"exactly ten bits apart join", {0, Bits(10)}, {0, 0}},
        {"eleven bits apart do not", {0, Bits(11)}, {0, 1}},
        {"a later page near an earlier group joins it", {0, Bits(40), Bits(2), Bits(38)}, {0, 1, 0, 1}},
        // Near the second page but not the first: the first page leads, no chains.
        {"near a member, far from the lead", {0, Bits(8), Bits(16)}, {0, 0, 1}},
        {"the first near group wins", {0, Bits(20), Bits(10)}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GroupSimilar(c.Hashes, 10), c.Groups) << c.Name;
    }
}

TEST(MakeThumbnail, KeepsTheTopOfThePageAtTheGallerySize) {
    const struct {
        int Width, Height;
        int ThumbWidth, ThumbHeight;
    } cases[] = {
        {1280, 20000, 320, 240},  // a long page: its top, shrunk four times
        {1280, 400, 320, 100},    // shorter than the box's shape: all of it
        {200, 1000, 200, 150},    // narrower than the box: not enlarged, the same shape
        {100000, 10, 320, 1},     // a thin strip still has a row
    };
    for (const auto& c : cases) {
        const RasterImage page(c.Width, c.Height);
        const RasterImage thumbnail = MakeThumbnail(page, 320, 240);
        EXPECT_EQ(thumbnail.Width(), c.ThumbWidth) << c.Width << "x" << c.Height;
        EXPECT_EQ(thumbnail.Height(), c.ThumbHeight) << c.Width << "x" << c.Height;
    }
    EXPECT_TRUE(MakeThumbnail(RasterImage(), 320, 240).Empty());
}

TEST(MakeThumbnail, EachPixelIsTheAverageItCovers) {
    // Columns of black and white one pixel wide shrink four times to an even grey; the
    // red band at the top stays red and the asymmetric corner stays in its corner.
    RasterImage page(1280, 960);
    for (int y = 0; y < page.Height(); ++y) {
        for (int x = 0; x < page.Width(); ++x) {
            const std::uint8_t v = x % 2 == 0 ? 0 : 254;
            page.SetPixel(x, y, v, v, v);
        }
    }
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < page.Width(); ++x) {
            page.SetPixel(x, y, 0, 0, 255);
        }
    }
    for (int y = 900; y < 960; ++y) {
        for (int x = 1200; x < 1280; ++x) {
            page.SetPixel(x, y, 255, 0, 0);
        }
    }
    const RasterImage thumbnail = MakeThumbnail(page, 320, 240);
    ASSERT_EQ(thumbnail.Width(), 320);
    ASSERT_EQ(thumbnail.Height(), 240);
    const auto bgr = [&](int x, int y) {
        const std::uint8_t* p = thumbnail.Pixel(x, y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(bgr(5, 5), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(bgr(100, 120), (std::vector<int>{127, 127, 127}));
    EXPECT_EQ(bgr(315, 235), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(bgr(4, 235), (std::vector<int>{127, 127, 127}));
}

}  // namespace
}  // namespace quoralt
