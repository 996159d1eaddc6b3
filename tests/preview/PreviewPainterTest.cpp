/*
 * Paints a PreviewModel into a plain pixel array and compares the values, so no window is needed.
 * The model's image, view size and zoom decide where the picture lands, and the view size matches
 * the array it is painted into.
 */
#include <gtest/gtest.h>

#include <vector>

#include "controls/preview/PreviewPainter.h"

namespace quoralt {
namespace {

// A picture that shows swapped channels or a flip at once: every pixel differs.
RasterImage Asymmetric() {
    RasterImage image(3, 2);
    // The last hex digit names the channel and the first one the position, so a wrong value tells
    // which mix-up happened.
    image.SetPixel(0, 0, 0x01, 0x02, 0x03);
    image.SetPixel(1, 0, 0x11, 0x12, 0x13);
    image.SetPixel(2, 0, 0x21, 0x22, 0x23);
    image.SetPixel(0, 1, 0x31, 0x32, 0x33);
    image.SetPixel(1, 1, 0x41, 0x42, 0x43);
    image.SetPixel(2, 1, 0x51, 0x52, 0x53);
    return image;
}

TEST(PreviewPainter, PaintsPixelsAtFullSizeInSurfaceByteOrder) {
    PreviewModel model;
    model.TakeBitmap(Asymmetric());
    model.SetViewSize(3, 2);
    std::vector<std::uint32_t> pixels(6);
    PaintPreviewArea(model, pixels.data(), 3, 3, 2);
    EXPECT_EQ(pixels,
              (std::vector<std::uint32_t>{0x030201, 0x131211, 0x232221, 0x333231, 0x434241, 0x535251}));
}

TEST(PreviewPainter, FillsAroundASmallImageWithTheBackground) {
    PreviewModel model(RgbColour(171, 171, 171));
    model.TakeBitmap(Asymmetric());
    model.SetViewSize(5, 4);  // image centred at (1, 1)
    std::vector<std::uint32_t> pixels(5 * 4);
    PaintPreviewArea(model, pixels.data(), 5, 5, 4);
    const std::uint32_t grey = 0xababab;
    EXPECT_EQ(pixels[0], grey);
    // Row 1, column 1 holds the first image pixel; row 2, column 3 holds the last one.
    EXPECT_EQ(pixels[5 * 1 + 1], 0x030201u);
    EXPECT_EQ(pixels[5 * 2 + 3], 0x535251u);
    EXPECT_EQ(pixels[5 * 3 + 4], grey);
}

TEST(PreviewPainter, ScaledDownPageStaysInsideItsColours) {
    RasterImage page(400, 4000);
    for (int y = 0; y < page.Height(); ++y) {
        for (int x = 0; x < page.Width(); ++x) {
            page.SetPixel(x, y, 0, y < 2000 ? 255 : 0, y < 2000 ? 0 : 255);  // green on top, red below
        }
    }
    PreviewModel model;
    model.TakeBitmap(page);
    model.SetViewSize(40, 40);
    model.Fit();  // 1 %: 4 x 40
    std::vector<std::uint32_t> pixels(40 * 40);
    PaintPreviewArea(model, pixels.data(), 40, 40, 40);
    // The 4 page columns sit at 18 to 21, so column 20 is on the page. Row 5 comes from source
    // rows near 500 and row 35 from those near 3500, well away from the colour change at 2000.
    EXPECT_EQ(pixels[40 * 5 + 20], 0x00ff00u);
    EXPECT_EQ(pixels[40 * 35 + 20], 0xff0000u);
}

}  // namespace
}  // namespace quoralt
