/*
 * Renders scripted pages through RenderWholePage and works out from the pixels which tile each
 * came from, then checks StretchAnd and CopyRect on tiny images. The fake page writes the tile
 * number into blue and the page position into green and red, so ExpectTiles can check origin and
 * place of a pixel together. Tiles are numbered in painting order, which makes that order part of
 * what is tested.
 */
#include <gtest/gtest.h>

#include <array>

#include "capture/BitmapCopy.h"
#include "capture/PageRenderer.h"
#include "tests/capture/FakeBrowser.h"

namespace quoralt {
namespace {

using testing::FakeBrowser;
using testing::FakePage;

// The page starts scrolled away from the corner, so a renderer that painted before setting the
// offsets itself would record a tile at (17, 23).
std::shared_ptr<FakePage> MakePage(int scrollWidth, int scrollHeight, int clientWidth, int clientHeight) {
    auto page = std::make_shared<FakePage>();
    page->ScrollWidth = scrollWidth;
    page->ScrollHeight = scrollHeight;
    page->ClientWidth = clientWidth;
    page->ClientHeight = clientHeight;
    page->Left = 17;  // anywhere but the corner
    page->Top = 23;
    return page;
}

// An image without pixels counts as white too, so the size has to be checked separately.
bool IsWhite(const RasterImage& image) {
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            if (p[0] != 255 || p[1] != 255 || p[2] != 255) {
                return false;
            }
        }
    }
    return true;
}

// Index of the band that holds value, bands given by their start, largest first.
int BandOf(int value, const std::vector<int>& starts) {
    // The first start not above value wins, which is why they must descend: with 100, 4, 0 the
    // value 50 is in band 1 and 100 in band 0. With 0 as the last start, no coordinate gets -1.
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (value >= starts[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Checks that every pixel shows the page and came from the expected tile:
// columns and rows given by their left and top offsets in the order taken.
void ExpectTiles(const RasterImage& image, const std::vector<int>& columnStarts,
                 const std::vector<int>& rowStarts, std::optional<int> whiteTile = std::nullopt) {
    const int rows = static_cast<int>(rowStarts.size());
    int wrong = 0;
    for (int y = 0; y < image.Height() && wrong < 5; ++y) {
        for (int x = 0; x < image.Width() && wrong < 5; ++x) {
            // Tiles go down a whole column before the next one, so the column counts rows times.
            // With columns 100, 4, 0 and rows 160, 84, 8, 0, pixel (50, 100) is in column 1 and
            // row 1, which gives 1 * 4 + 1 + 1 = tile 6.
            const int tile = BandOf(x, columnStarts) * rows + BandOf(y, rowStarts) + 1;
            const std::uint8_t* p = image.Pixel(x, y);
            const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
            // An absent whiteTile equals no number, so by default every pixel must show the page.
            // The tile number is compared with one byte, so this works for at most 255 tiles.
            const bool ok = whiteTile == tile
                                ? white
                                : p[0] == tile && p[1] == FakePage::Green(x) && p[2] == FakePage::Red(y);
            if (!ok) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") expected tile " << tile << ", got blue "
                              << int(p[0]) << " green " << int(p[1]) << " red " << int(p[2]);
            }
        }
    }
}

TEST(PageRenderer, PageThatFitsIsOneTileCopiedFromTheMargin) {
    auto page = MakePage(300, 200, 300, 200);
    FakeBrowser browser(page);
    // The fake paints a red margin and starts the page at (2, 2), so a copy from (0, 0) would
    // bring in red and shift every pixel by two.
    const RasterImage image = RenderWholePage(browser, {300, 200});
    ASSERT_EQ(page->Tiles.size(), 1u);
    EXPECT_EQ(page->Tiles[0].Left, 0);
    EXPECT_EQ(page->Tiles[0].Top, 0);
    ExpectTiles(image, {0}, {0});
    EXPECT_EQ(page->Painter, "root");
}

TEST(PageRenderer, TakesColumnsFromTheRightAndRowsFromTheBottom) {
    // Client 100 x 80, page twice as wide and three times as high: steps of 96 and 76.
    auto page = MakePage(200, 240, 100, 80);
    FakeBrowser browser(page);
    const RasterImage image = RenderWholePage(browser, {200, 240});

    // The first offsets are the furthest ones, 200 - 100 = 100 and 240 - 80 = 160. Each step takes
    // off 96 or 76, and the last is held at 0: 4 - 96 becomes 0, and so does 8 - 76.
    const std::vector<int> columns = {100, 4, 0};
    const std::vector<int> rows = {160, 84, 8, 0};
    std::vector<std::pair<int, int>> expected;
    for (int left : columns) {
        for (int top : rows) {
            expected.emplace_back(left, top);
        }
    }
    std::vector<std::pair<int, int>> taken;
    for (const auto& tile : page->Tiles) {
        taken.emplace_back(tile.Left, tile.Top);
    }
    EXPECT_EQ(taken, expected);
    // Each copy covers exactly from its offsets to the previous tile's offsets.
    ExpectTiles(image, columns, rows);
    // The page is left at the offsets of the last tile; the starting position is not put back.
    EXPECT_EQ(page->Left, 0);
    EXPECT_EQ(page->Top, 0);
    // One lock covers the whole run and is released at the end.
    EXPECT_EQ(page->MaxLocks, 1);
    EXPECT_EQ(page->Locks, 0);
}

TEST(PageRenderer, FailedTileStaysWhiteAndTheOthersAreTaken) {
    auto page = MakePage(200, 240, 100, 80);
    page->FailingTile = 6;  // second column, second row from the bottom
    FakeBrowser browser(page);
    const RasterImage image = RenderWholePage(browser, {200, 240});
    EXPECT_EQ(page->Tiles.size(), 12u);
    // Tile 6 alone supplies x 4 to 99 and y 84 to 159. That whole area stays white, even the rows
    // 84 to 87 that the tile below also painted, because each copy stops at the previous tile's
    // offsets.
    ExpectTiles(image, {100, 4, 0}, {160, 84, 8, 0}, 6);
}

TEST(PageRenderer, RootWithoutClientAreaRendersThroughTheBody) {
    auto page = MakePage(300, 500, 300, 200);
    page->RootHasClientArea = false;
    FakeBrowser browser(page);
    const RasterImage image = RenderWholePage(browser, {300, 500});
    EXPECT_EQ(page->Painter, "body");
    // Rows start at 500 - 200 = 300, then 300 - 196 = 104, then 0. The single column fits the
    // width.
    ExpectTiles(image, {0}, {300, 104, 0});
}

struct WhiteCase {
    const char* Name;
    bool HasDocument;
    int ClientWidth;
    int ClientHeight;
    bool CanRender;
};

class PageRendererWhite : public ::testing::TestWithParam<WhiteCase> {};

TEST_P(PageRendererWhite, GivesWhiteImageOfTheRequestedSizeAndPaintsNothing) {
    const WhiteCase& c = GetParam();
    auto page = MakePage(400, 900, c.ClientWidth, c.ClientHeight);
    page->CanRender = c.CanRender;
    // The page object is kept even when the browser gets none, so that the checks below can still
    // read its tiles and locks.
    FakeBrowser browser(c.HasDocument ? page : nullptr);
    const RasterImage image = RenderWholePage(browser, {123, 45});
    EXPECT_EQ(image.Width(), 123);
    EXPECT_EQ(image.Height(), 45);
    EXPECT_TRUE(IsWhite(image));
    EXPECT_TRUE(page->Tiles.empty());
    // Says that no lock is still held, not that none was ever taken.
    EXPECT_EQ(page->Locks, 0);
}

// A client side of 4 is the limit because the step is the client size less 4: with a step of 0 the
// offsets would never reach the corner.
INSTANTIATE_TEST_SUITE_P(Cases, PageRendererWhite,
                         ::testing::Values(WhiteCase{"NoDocument", false, 300, 200, true},
                                           WhiteCase{"MinimisedView", true, 0, 0, true},
                                           WhiteCase{"ClientWidth4", true, 4, 200, true},
                                           WhiteCase{"ClientHeight4", true, 300, 4, true},
                                           WhiteCase{"CannotRender", true, 300, 200, false}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.Name); });

TEST(PageRenderer, FiveByFiveClientStillEndsAndCoversThePage) {
    // A step of one pixel: the smallest client that moves at all.
    auto page = MakePage(9, 8, 5, 5);
    FakeBrowser browser(page);
    const RasterImage image = RenderWholePage(browser, {9, 8});
    // Offsets start at 9 - 5 = 4 and 8 - 5 = 3 and go down one at a time, which makes 20 tiles.
    ExpectTiles(image, {4, 3, 2, 1, 0}, {3, 2, 1, 0});
}

TEST(PageRenderer, FailedReadIsPassedOnAndReleasesTheLock) {
    auto page = MakePage(200, 240, 100, 80);
    // Five reads succeed and the sixth throws. The lock must then be released on the way out, as
    // nobody else would do it.
    page->ScrollReadsUntilFailure = 5;
    FakeBrowser browser(page);
    EXPECT_THROW(RenderWholePage(browser, {200, 240}), Error);
    EXPECT_EQ(page->MaxLocks, 1);
    EXPECT_EQ(page->Locks, 0);
}

TEST(PageRenderer, DifferentRequestedSizeStretchesWithAnd) {
    auto page = MakePage(200, 240, 100, 80);
    FakeBrowser browser(page);
    const RasterImage image = RenderWholePage(browser, {100, 120});
    ASSERT_EQ(image.Width(), 100);
    ASSERT_EQ(image.Height(), 120);
    // Result pixel (50, 0) combines page pixels x 100..101, y 0..1: tiles 1 (x >= 100) and row 0..7 = tile 4.
    const std::uint8_t* p = image.Pixel(50, 0);
    // Both sizes are halved, so each result pixel joins a block of 2 by 2. All four pixels here
    // come from tile 4, and a number combined with itself stays the same.
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[1], FakePage::Green(100) & FakePage::Green(101));
    EXPECT_EQ(p[2], FakePage::Red(0) & FakePage::Red(1));
}

// Pixels are listed row by row, each as blue, green, red; the list needs at least width * height
// entries.
RasterImage ImageOf(int width, int height, const std::vector<std::array<std::uint8_t, 3>>& pixels) {
    RasterImage image(width, height);
    for (int i = 0; i < width * height; ++i) {
        const auto& p = pixels[static_cast<std::size_t>(i)];
        image.SetPixel(i % width, i / width, p[0], p[1], p[2]);
    }
    return image;
}

TEST(StretchAnd, ShrinkCombinesWithAndAndEnlargeRepeats) {
    const RasterImage source = ImageOf(3, 2,
                                       {{0xf0, 0x0f, 0xff},
                                        {0x3c, 0xff, 0x81},
                                        {0x11, 0x22, 0x33},
                                        {0xff, 0xfe, 0x7f},
                                        {0xff, 0xff, 0xff},
                                        {0x44, 0x55, 0x66}});
    // 3 columns onto 2: columns 0 and 1 fall together, column 2 stays; both rows fall together.
    RasterImage shrunk(2, 1);
    StretchAnd(source, shrunk);
    // The first blue value is 0xf0 & 0x3c & 0xff & 0xff = 0x30, from two columns and two rows. The
    // last red one is 0x33 & 0x66 = 0x22, from column 2 alone.
    EXPECT_EQ(shrunk, ImageOf(2, 1, {{0x30, 0x0e, 0x01}, {0x00, 0x00, 0x22}}));

    RasterImage small = ImageOf(2, 1, {{1, 2, 3}, {4, 5, 6}});
    RasterImage enlarged(4, 2);
    StretchAnd(small, enlarged);
    EXPECT_EQ(
        enlarged,
        ImageOf(4, 2,
                {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {4, 5, 6}, {1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {4, 5, 6}}));
}

TEST(CopyRect, ClipsAgainstBothImages) {
    RasterImage source = ImageOf(2, 2, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
    RasterImage dest(3, 3);
    dest.Fill(9, 9, 9);
    // Clipping must not shift the rest: source column 0 still lands in column 2, one right of the
    // column that -1 would have filled. Source column 1 would land in column 3, outside the
    // target, so only the values 1 and 3 arrive.
    CopyRect(source, -1, 0, 3, 5, dest, 1, 1);  // source column -1 and rows past the end do not exist
    EXPECT_EQ(dest, ImageOf(3, 3,
                            {{9, 9, 9},
                             {9, 9, 9},
                             {9, 9, 9},
                             {9, 9, 9},
                             {9, 9, 9},
                             {1, 1, 1},
                             {9, 9, 9},
                             {9, 9, 9},
                             {3, 3, 3}}));
}

}  // namespace
}  // namespace quoralt
