/*
 * Checks the arithmetic behind the image preview without opening a window. A typical test gives
 * the model a white page and a view size, then selects, zooms, scrolls or drags and reads the
 * result back. Selections are held in image pixels, mouse positions come in view pixels, and the
 * zoom is a percentage that ties the two together. A fitted zoom needs both the page and the view
 * size, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <climits>

#include "controls/preview/PreviewModel.h"

namespace quoralt {
namespace {

RasterImage Page(int width, int height) {
    RasterImage image(width, height);
    image.Fill(255, 255, 255);
    return image;
}

PreviewModel ModelWithPage(int width, int height) {
    PreviewModel model;
    model.TakeBitmap(Page(width, height));
    return model;
}

// Select on an 800 x 1200 image, starting from an existing selection.
struct SelectCase {
    const char* Name;
    PixelRect Given;
    PixelRect Expected;
};

class SelectRules : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectRules, PutsCornersInOrderAndLimitsThemToTheImage) {
    PreviewModel model = ModelWithPage(800, 1200);
    // A selection already in place makes a Given that is silently dropped show up as {1, 2, 3, 4}.
    model.Select(1, 2, 3, 4);
    const SelectCase& c = GetParam();
    model.Select(c.Given.X1, c.Given.Y1, c.Given.X2, c.Given.Y2);
    ASSERT_TRUE(model.HasSelection());
    EXPECT_EQ(model.Selection(), c.Expected);
}

// The two corners have different limits: the first stops at the last pixel, the second at the edge
// itself. So (900, 1300)-(1000, 1400) becomes (799, 1199)-(800, 1200), one pixel. AllNegative
// shrinks to an empty rectangle but still counts as a selection, because the corners as given
// differ. In ExtremeValues a plain X2 - X1 would overflow int.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectRules,
    ::testing::Values(SelectCase{"Inside", {10, 20, 300, 400}, {10, 20, 300, 400}},
                      SelectCase{"BeyondTheImage", {10, 20, 5000, 5000}, {10, 20, 800, 1200}},
                      SelectCase{"Reversed", {300, 200, 100, 50}, {100, 50, 300, 200}},
                      SelectCase{"ReversedInXOnly", {300, 50, 100, 200}, {100, 50, 300, 200}},
                      SelectCase{"NegativeFirstCorner", {-50, -60, 100, 100}, {0, 0, 100, 100}},
                      SelectCase{"FirstCornerPastTheEdge", {900, 1300, 1000, 1400}, {799, 1199, 800, 1200}},
                      SelectCase{"AllNegative", {-10, -10, -5, -5}, {0, 0, 0, 0}},
                      SelectCase{"ExtremeValues", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 800, 1200}}),
    [](const ::testing::TestParamInfo<SelectCase>& param) { return std::string(param.param.Name); });

TEST(PixelRect, CornersSharingAnXOrAYChangeNothing) {
    for (const PixelRect& degenerate :
         {PixelRect{0, 0, 0, 0}, PixelRect{5, 10, 5, 90}, PixelRect{5, 10, 90, 10}}) {
        PreviewModel model = ModelWithPage(800, 1200);
        model.Select(degenerate.X1, degenerate.Y1, degenerate.X2, degenerate.Y2);
        EXPECT_FALSE(model.HasSelection());
        model.Select(30, 40, 500, 900);
        model.Select(degenerate.X1, degenerate.Y1, degenerate.X2, degenerate.Y2);
        EXPECT_EQ(model.Selection(), (PixelRect{30, 40, 500, 900}));
    }
}

TEST(PixelRect, RemoveLeavesNoSelection) {
    PreviewModel model = ModelWithPage(100, 100);
    model.Select(1, 1, 50, 50);
    model.RemoveSelection();
    EXPECT_FALSE(model.HasSelection());
    EXPECT_EQ(model.Selection(), PixelRect{});
}

TEST(PreviewImage, ClearLeavesOneBackgroundPixelAndTheSelection) {
    PreviewModel model(RgbColour(171, 160, 150));
    model.TakeBitmap(Page(400, 300));
    model.Select(10, 10, 100, 100);
    // The selection now reaches far beyond the 1 x 1 image and must stay, whereas TakeBitmap with
    // a small page cuts or drops it.
    model.Clear();
    ASSERT_EQ(model.Image().Width(), 1);
    ASSERT_EQ(model.Image().Height(), 1);
    const std::uint8_t* pixel = model.Image().Pixel(0, 0);
    EXPECT_EQ(pixel[0], 150);  // blue
    EXPECT_EQ(pixel[1], 160);
    EXPECT_EQ(pixel[2], 171);  // red
    EXPECT_EQ(model.Selection(), (PixelRect{10, 10, 100, 100}));
}

TEST(PreviewImage, NewBitmapKeepsASelectionThatStillFitsAndCutsOneThatDoesNot) {
    PreviewModel model = ModelWithPage(800, 1200);
    model.Select(10, 20, 800, 1200);
    model.TakeBitmap(Page(1000, 4000));
    EXPECT_EQ(model.Selection(), (PixelRect{10, 20, 800, 1200}));

    model.TakeBitmap(Page(500, 600));
    EXPECT_EQ(model.Selection(), (PixelRect{10, 20, 500, 600}));

    // The first corner (10, 20) lies outside a 5 x 5 page, so nothing is left to cut and the
    // selection goes. Select would have moved that corner to the last pixel instead.
    model.TakeBitmap(Page(5, 5));
    EXPECT_FALSE(model.HasSelection());
}

TEST(PreviewImage, TakeBitmapCopiesThePixels) {
    RasterImage page(3, 2);
    page.SetPixel(2, 1, 1, 2, 3);
    PreviewModel model;
    model.TakeBitmap(page);
    // If the model shared the caller's pixels, this write would show up in it.
    page.SetPixel(2, 1, 9, 9, 9);
    EXPECT_EQ(model.Image().Pixel(2, 1)[0], 1);
}

TEST(PreviewFit, TallPageShowsWholeAtTheZoomThatFitsItsHeight) {
    PreviewModel model = ModelWithPage(1000, 4000);
    model.SetViewSize(250, 270);
    model.Fit();
    EXPECT_TRUE(model.FitMode());
    // The smaller of 250 / 1000 and 270 / 4000 wins, giving 6.75 %. Rounding up to 7 % would make
    // the page 280 high, too much for the view.
    EXPECT_DOUBLE_EQ(model.Zoom(), 100.0 * 270 / 4000);
    EXPECT_LT(model.Zoom(), 7.0);
    EXPECT_LE(model.ContentWidth(), 250);
    EXPECT_LE(model.ContentHeight(), 270);
    // Centred across the width, filling the height.
    EXPECT_DOUBLE_EQ(model.ImageOrigin().X, (250 - model.ContentWidth()) / 2);
    EXPECT_DOUBLE_EQ(model.ImageOrigin().Y, 0);
}

TEST(PreviewFit, WidePageFitsItsWidthAndSmallPageIsEnlarged) {
    PreviewModel model = ModelWithPage(2000, 100);
    model.SetViewSize(250, 270);
    model.Fit();
    EXPECT_DOUBLE_EQ(model.Zoom(), 12.5);

    // 250 / 50 would allow 500 %, but 270 / 90 allows only 300 %.
    model.TakeBitmap(Page(50, 90));
    EXPECT_DOUBLE_EQ(model.Zoom(), 300.0);  // still in fit mode: follows the new image
}

TEST(PreviewFit, FollowsTheViewSizeAndWaitsForOne) {
    PreviewModel model = ModelWithPage(1000, 1000);
    // The request is remembered as a mode, and the zoom is worked out when the size arrives: the
    // smaller of 200 / 1000 and 400 / 1000.
    model.Fit();  // no view size yet
    EXPECT_TRUE(model.FitMode());
    model.SetViewSize(200, 400);
    EXPECT_DOUBLE_EQ(model.Zoom(), 20.0);
}

TEST(PreviewFit, AnImageWithoutPixelsChangesNothing) {
    PreviewModel model;
    model.SetViewSize(200, 200);
    model.Fit();
    EXPECT_FALSE(model.FitMode());
    EXPECT_DOUBLE_EQ(model.Zoom(), 100.0);
}

TEST(PreviewZoom, WheelZoomKeepsThePointUnderTheMouseAndLeavesFitMode) {
    PreviewModel model = ModelWithPage(1000, 4000);
    model.SetViewSize(250, 270);
    model.Fit();
    for (int notch = 0; notch < 12; ++notch) {
        const PointD before = model.ViewToImage(100, 120);
        // The page starts 67.5 wide in a view of 250. While it is narrower than the view it is
        // centred, which can move the point under the mouse sideways, so the comparison waits
        // until the width is filled.
        const bool filledBefore = model.ContentWidth() > 250;
        model.ZoomAt(PreviewModel::WheelStep, 100, 120);
        const PointD after = model.ViewToImage(100, 120);
        if (filledBefore) {  // once the image fills the view, the anchor holds exactly
            EXPECT_NEAR(after.X, before.X, 1e-6);
            EXPECT_NEAR(after.Y, before.Y, 1e-6);
        }
    }
    EXPECT_FALSE(model.FitMode());
    EXPECT_GT(model.ContentWidth(), 250);
}

TEST(PreviewZoom, ZoomOutStopsAtTheWholeImage) {
    PreviewModel model = ModelWithPage(1000, 4000);
    model.SetViewSize(250, 270);
    model.Fit();
    const double fit = model.Zoom();
    // The lower limit is the fitted zoom, 6.75 % here, not a fixed number.
    model.ZoomAt(1 / PreviewModel::WheelStep, 10, 10);
    EXPECT_DOUBLE_EQ(model.Zoom(), fit);
    for (int notch = 0; notch < 100; ++notch) {
        model.ZoomAt(PreviewModel::WheelStep, 10, 10);
    }
    EXPECT_DOUBLE_EQ(model.Zoom(), PreviewModel::MaxZoom);
}

TEST(PreviewZoom, ScrollStaysInsideTheContent) {
    PreviewModel model = ModelWithPage(1000, 1000);
    model.SetViewSize(100, 100);
    // At the initial 100 % the content is 1000 wide and the view 100, so 900 is the furthest
    // scroll.
    model.ScrollTo(5000, -20);
    EXPECT_DOUBLE_EQ(model.ScrollX(), 900);
    EXPECT_DOUBLE_EQ(model.ScrollY(), 0);
    EXPECT_DOUBLE_EQ(model.ViewToImage(0, 0).X, 900);
}

TEST(PreviewMouse, DraggedRectangleBecomesASelectionInImagePixels) {
    PreviewModel model = ModelWithPage(200, 200);
    model.SetViewSize(100, 100);
    model.Fit();  // 50 %
    model.BeginDrag(60, 40);
    // At 50 % a view position doubles: (60, 40) is image point (120, 80) and (30, 30) is (60, 60).
    // The corners are put in order although the drag runs up and to the left.
    model.DragTo(30, 30);
    ASSERT_TRUE(model.DragRectangle());
    EXPECT_EQ(*model.DragRectangle(), (PixelRect{60, 60, 120, 80}));
    EXPECT_FALSE(model.HasSelection());
    // EndDrag takes its own position, (20, 40) in the image, and does not reuse the last DragTo.
    model.EndDrag(10, 20);
    EXPECT_FALSE(model.Dragging());
    EXPECT_EQ(model.Selection(), (PixelRect{20, 40, 120, 80}));
}

TEST(PreviewMouse, DragIsLimitedToTheImageAndAClickKeepsTheSelection) {
    PreviewModel model = ModelWithPage(200, 100);
    model.SetViewSize(100, 100);
    model.Fit();  // 50 %, image 100 x 50 centred at y 25
    model.BeginDrag(-30, -30);
    model.EndDrag(500, 500);
    EXPECT_EQ(model.Selection(), (PixelRect{0, 0, 200, 100}));
    model.BeginDrag(40, 40);
    model.EndDrag(40, 40);
    EXPECT_EQ(model.Selection(), (PixelRect{0, 0, 200, 100}));
}

}  // namespace
}  // namespace quoralt
