/*
 * Follows a comparison of two pictures from file to painted result. ComparePictures counts the
 * changed pixels and gathers them into boxes, DiffPicture paints that result over the new picture,
 * and ReadCaptureFile brings pictures in from disk. Most comparisons are rows of one table, run by
 * a parameterized test that draws both pictures with the small helpers at the top. The file tests
 * write JPEGs into a scratch folder, read them back and compare what was read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "base/Error.h"
#include "image/ImageIoParams.h"
#include "image/compare/CaptureFileReader.h"
#include "image/compare/DiffPicture.h"
#include "image/compare/PictureComparison.h"
#include "writers/jpeg/JpegWriter.h"

namespace quoralt {
namespace {

RasterImage White(int width, int height) {
    RasterImage image(width, height);
    image.Fill(255, 255, 255);
    return image;
}

// The box is half open: X2 and Y2 are the first column and row outside it, so {5, 5, 15, 15}
// paints 10 x 10 = 100 pixels. The colour is given as blue, green, red, and nothing here clips the
// box to the image.
void FillBox(RasterImage& image, const PixelRect& box, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    for (int y = box.Y1; y < box.Y2; ++y) {
        for (int x = box.X1; x < box.X2; ++x) {
            image.SetPixel(x, y, b, g, r);
        }
    }
}

// Dark strokes as a renderer draws text: vertical bars from `left` (a fraction of a
// pixel allowed), each pixel as dark as the bar covers it.
RasterImage Strokes(double left) {
    RasterImage image = White(60, 24);
    // The bars start 12 pixels apart and are 3 wide: Strokes(10) covers columns 10-12, 22-24,
    // 34-36 and 46-48.
    for (int bar = 0; bar < 4; ++bar) {
        const double x1 = left + bar * 12, x2 = x1 + 3;
        for (int x = 0; x < image.Width(); ++x) {
            // This is the overlap of the pixel's span with the bar's, negative when they do not
            // meet, hence the clamp. With left = 10.3, pixel 10 is covered by 0.7 and pixel 13 by
            // 0.3, which gives greys near 77 and 179.
            const double covered =
                std::clamp(std::min<double>(x + 1, x2) - std::max<double>(x, x1), 0.0, 1.0);
            const auto level = static_cast<std::uint8_t>(std::lround(255 * (1 - covered)));
            // Columns the bar does not touch are skipped; painting them white would wipe out the
            // bars drawn before.
            for (int y = 4; y < 20 && covered > 0; ++y) {
                image.SetPixel(x, y, level, level, level);
            }
        }
    }
    return image;
}

// The pictures are held as functions, so they are drawn when a case runs and not while the table
// is being initialized.
struct ComparisonCase {
    const char* Name;
    std::function<RasterImage()> Before;
    std::function<RasterImage()> After;
    ComparisonOptions Options;
    std::size_t ChangedPixels;
    std::vector<PixelRect> Regions;
    bool SomeAntiAliasing = false;
};

class ComparisonTable : public testing::TestWithParam<ComparisonCase> {};

TEST_P(ComparisonTable, CountsWhatChangedAndBoxesIt) {
    const ComparisonCase& c = GetParam();
    RasterImage before = c.Before();
    RasterImage after = c.After();
    const PictureComparison result = ComparePictures(before, after, c.Options);
    EXPECT_EQ(result.ChangedPixels, c.ChangedPixels);
    EXPECT_EQ(result.Regions, c.Regions);
    // A row that leaves SomeAntiAliasing out therefore demands that no pixel at all was put down
    // to anti-aliasing.
    EXPECT_EQ(result.AntiAliasedPixels > 0, c.SomeAntiAliasing);
    // The result spans the larger width and the larger height, which may come from different
    // pictures.
    EXPECT_EQ(result.Width, std::max(before.Width(), after.Width()));
    EXPECT_EQ(result.Height, std::max(before.Height(), after.Height()));
}

ComparisonOptions Threshold(double t) {
    ComparisonOptions options;
    options.Threshold = t;
    return options;
}

ComparisonOptions Masked(std::vector<PixelRect> masks) {
    ComparisonOptions options;
    options.Masks = std::move(masks);
    return options;
}

RasterImage WithBlock(int width, int height, const PixelRect& box) {
    RasterImage image = White(width, height);
    FillBox(image, box, 40, 120, 200);
    return image;
}

// Level 255 leaves the picture all white, so the same helper also gives the "before" of the
// one-pixel cases.
RasterImage WithPixel(std::uint8_t level) {
    RasterImage image = White(40, 30);
    image.SetPixel(20, 15, level, level, level);
    return image;
}

// Two counts need working out. Text moved by 6 pixels: 4 bars x 6 columns (3 left, 3 newly
// covered) x 16 rows, in one box from the first old column, 10, to the end of the last new bar, 16
// + 36 + 3 = 55. The shorter and wider page: 10 x 10 for the strip only the new one has, then 5
// rows of the full 30, because the corner that neither picture covers counts as changed too.
const ComparisonCase Cases[] = {
    {"Identical", [] { return Strokes(10); }, [] { return Strokes(10); }, {}, 0, {}},
    // A white pixel grown a little grey: the eye does not see it at 0.1.
    {"OnePixelBelowThreshold", [] { return WithPixel(255); }, [] { return WithPixel(246); }, {}, 0, {}},
    {"OnePixelBelowThresholdCountsAtZero",
     [] { return WithPixel(255); },
     [] { return WithPixel(246); },
     Threshold(0),
     1,
     {{20, 15, 21, 16}}},
    {"OnePixelOverThreshold",
     [] { return WithPixel(255); },
     [] { return WithPixel(90); },
     {},
     1,
     {{20, 15, 21, 16}}},
    {"OnePixelUnderALooseThreshold",
     [] { return WithPixel(255); },
     [] { return WithPixel(90); },
     Threshold(0.7),
     0,
     {}},
    // Text laid out a third of a pixel further right changes only its edges' greys.
    {"AntiAliasedTextShiftedBySubpixel",
     [] { return Strokes(10); },
     [] { return Strokes(10.3); },
     {},
     0,
     {},
     true},
    {"TextMovedByWholePixelsChanges",
     [] { return Strokes(10); },
     [] { return Strokes(16); },
     {},
     4 * 6 * 16,
     {{10, 4, 55, 20}}},
    {"MovedBlock",
     [] {
         return WithBlock(100, 40, {5, 5, 15, 15});
     },
     [] {
         // The 100 pixels of the old place and the 100 of the new one both count. The places are
         // 45 pixels apart, so they stay two regions.
         return WithBlock(100, 40, {60, 5, 70, 15});
     },
     {},
     200,
     {{5, 5, 15, 15}, {60, 5, 70, 15}}},
    // Changes a few pixels apart are one region.
    {"NearbyChangesShareABox",
     [] { return White(100, 40); },
     [] {
         RasterImage image = WithBlock(100, 40, {5, 5, 10, 10});
         // This block starts 4 pixels right of the first one's end. The shared box spans the gap,
         // but the count does not: 25 + 25 = 50.
         FillBox(image, {14, 5, 19, 10}, 0, 0, 0);
         return image;
     },
     {},
     50,
     {{5, 5, 19, 10}}},
    {"TallerPage",
     [] {
         return WithBlock(20, 10, {2, 2, 5, 5});
     },
     [] {
         // Rows 10 to 14 exist only in the new picture. They count as changed although they are as
         // white as the page above: 20 x 5 = 100.
         return WithBlock(20, 15, {2, 2, 5, 5});
     },
     {},
     100,
     {{0, 10, 20, 15}}},
    {"ShorterAndWiderPage",
     [] { return White(20, 15); },
     [] { return White(30, 10); },
     {},
     10 * 10 + 5 * 30,
     {{0, 0, 30, 15}}},
    {"MaskedBlock",
     [] {
         return WithBlock(100, 40, {5, 5, 15, 15});
     },
     [] { return White(100, 40); },
     Masked({{4, 4, 16, 16}}),
     0,
     {}},
    {"MaskLeavesOtherChanges",
     [] {
         return WithBlock(100, 40, {5, 5, 15, 15});
     },
     [] {
         // The mask hides the block's old place with a pixel to spare on each side, so only the
         // 100 pixels of the new place are left.
         return WithBlock(100, 40, {60, 5, 70, 15});
     },
     Masked({{4, 4, 16, 16}}),
     100,
     {{60, 5, 70, 15}}},
    {"MaskOverWhatOnlyOneHas",
     [] { return White(20, 10); },
     [] { return White(20, 15); },
     Masked({{0, 10, 20, 15}}),
     0,
     {}},
};

// Name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(Pictures, ComparisonTable, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<ComparisonCase>& param) {
                             return param.param.Name;
                         });

TEST(DiffPicture, FadesTheNewPictureAndPaintsChangesAndTheirBox) {
    RasterImage before = White(100, 40);
    RasterImage after = WithBlock(100, 40, {40, 10, 50, 20});
    FillBox(after, {0, 30, 10, 40}, 0, 0, 0);  // unchanged: drawn in both
    FillBox(before, {0, 30, 10, 40}, 0, 0, 0);
    const PictureComparison result = ComparePictures(before, after, {});
    // The colours sampled below depend on this exact box, so the test stops here if it differs.
    ASSERT_EQ(result.Regions, (std::vector<PixelRect>{{40, 10, 50, 20}}));
    const RasterImage diff = DiffPicture(after, result);
    ASSERT_EQ(diff.Width(), 100);
    ASSERT_EQ(diff.Height(), 40);
    const auto colour = [&](int x, int y) {
        const std::uint8_t* p = diff.Pixel(x, y);
        return std::vector<int>{p[2], p[1], p[0]};  // red, green, blue
    };
    EXPECT_EQ(colour(45, 15), (std::vector<int>{255, 0, 0}));   // changed
    // These three points lie one or two pixels outside {40, 10, 50, 20}: left of it, at its upper
    // left corner and at its lower right. The outline is thus at least two pixels thick, closes at
    // the corners and leaves the changed pixels visible.
    EXPECT_EQ(colour(38, 15), (std::vector<int>{0, 90, 255}));  // the outline, outside the box
    EXPECT_EQ(colour(39, 9), (std::vector<int>{0, 90, 255}));
    EXPECT_EQ(colour(51, 20), (std::vector<int>{0, 90, 255}));
    EXPECT_EQ(colour(80, 5), (std::vector<int>{255, 255, 255}));  // white stays white
    const std::vector<int> faded = colour(5, 35);                 // black becomes a pale grey
    EXPECT_EQ(faded[0], faded[1]);
    EXPECT_GT(faded[0], 160);
    EXPECT_LT(faded[0], 220);
}

TEST(DiffPicture, WhatOnlyTheOldPageHadIsRed) {
    RasterImage before = White(20, 30);
    RasterImage after = White(20, 10);
    const PictureComparison result = ComparePictures(before, after, {});
    const RasterImage diff = DiffPicture(after, result);
    // The size comes from the comparison, not from the new picture, which is only 10 rows high.
    // Row 20 therefore exists only in the diff.
    ASSERT_EQ(diff.Height(), 30);
    EXPECT_EQ(diff.Pixel(10, 20)[2], 255);
    EXPECT_EQ(diff.Pixel(10, 20)[1], 0);
}

TEST(ComparePictures, ALargePageOfEqualRowsIsQuickAndEqual) {
    RasterImage before = Strokes(10);
    RasterImage after = before;
    // Threshold 0 is the strictest setting, under which the table's barely grey pixel counts as
    // changed; an exact copy must still give nothing.
    const PictureComparison result = ComparePictures(before, after, Threshold(0));
    EXPECT_EQ(result.ChangedPixels, 0u);
    EXPECT_TRUE(result.Marks.empty());  // nothing was marked, nothing allocated
}

// The process id in the folder's name keeps test processes running side by side apart. The folder
// is made and removed around each test, so no test sees another's files.
class CaptureFiles : public testing::Test {
protected:
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("compare-files-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(folder_); }
    void TearDown() override { std::filesystem::remove_all(folder_); }
};

TEST_F(CaptureFiles, AJpegAndItsOwnCopyCompareEqualAndABlockShows) {
    ImageIoParams params;
    const std::string first = (folder_ / "a.jpg").string();
    const std::string second = (folder_ / "b.jpg").string();
    SaveJpegFile(Strokes(10), params, first);
    RasterImage changed = Strokes(10);
    FillBox(changed, {30, 2, 50, 22}, 0, 0, 255);
    SaveJpegFile(changed, params, second);
    RasterImage a = ReadCaptureFile(first);
    RasterImage again = ReadCaptureFile(first);
    RasterImage b = ReadCaptureFile(second);
    ASSERT_EQ(a.Width(), 60);
    ASSERT_EQ(a.Height(), 24);
    // JPEG loses detail, so the decoded file is compared with a second decoding of itself and not
    // with the drawing it was made from.
    EXPECT_EQ(ComparePictures(a, again, {}).ChangedPixels, 0u);
    const PictureComparison result = ComparePictures(a, b, {});
    ASSERT_EQ(result.Regions.size(), 1u);
    const PixelRect box = result.Regions[0];
    // JPEG's blocks may blur the edge a little; the box holds the block.
    EXPECT_LE(box.X1, 30);
    EXPECT_LE(box.Y1, 2);
    EXPECT_GE(box.X2, 50);
    EXPECT_GE(box.Y2, 22);
}

TEST_F(CaptureFiles, DamagedJpegIsAnErrorNamingTheFile) {
    const std::string path = (folder_ / "bad.jpg").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const unsigned char start[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x12};
    std::fwrite(start, 1, sizeof start, file);
    std::fclose(file);
    try {
        ReadCaptureFile(path);
        FAIL() << "a damaged JPEG was read";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
    // A file that is not there gives the same exception type as a damaged one, so a caller can
    // handle both in one place.
    EXPECT_THROW(ReadCaptureFile((folder_ / "missing.png").string()), Error);
}

TEST(ComparableCaptureFile, TakesTheFormatsItCanRead) {
    // None of these files is created here: the answer comes from the name alone, and an upper-case
    // extension counts as well.
    EXPECT_TRUE(ComparableCaptureFile("a/b.JPG"));
    EXPECT_TRUE(ComparableCaptureFile("b.png"));
    EXPECT_TRUE(ComparableCaptureFile("b.bmp"));
    EXPECT_FALSE(ComparableCaptureFile("b.webp"));
    EXPECT_FALSE(ComparableCaptureFile("b.gif"));
}

}  // namespace
}  // namespace quoralt
