/*
 * Checks how PaintSnapshot copies a Cairo surface into a RasterImage: where the view lands, how
 * device pixels are sampled and how alpha is resolved. Synthetic surfaces carry their own
 * coordinates as colours, so a wrong offset or step shows up as a wrong channel value.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "capture/WebKitDocument.h"

namespace quoralt {
namespace {

// A device-pixel surface whose pixel (x, y) is opaque with red x, green y.
Cairo::RefPtr<Cairo::ImageSurface> Surface(int width, int height, Cairo::Format format) {
    auto surface = Cairo::ImageSurface::create(format, width, height);
    surface->flush();
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes, so it is applied before the cast to 32-bit pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(surface->get_data() + y * surface->get_stride());
        for (int x = 0; x < width; ++x) {
            // Coordinates must stay below 256, or they spill into the neighbouring channel.
            row[x] =
                0xff000000u | static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8 | 7u;
        }
    }
    surface->mark_dirty();
    return surface;
}

TEST(PaintSnapshot, PlacesTheViewAtTwoTwoAndClipsToTheTarget) {
    RasterImage target(5, 4);
    target.Fill(1, 1, 1);
    PaintSnapshot(Surface(6, 6, Cairo::FORMAT_ARGB32), 1.0, target);
    EXPECT_EQ(target.Pixel(0, 0)[0], 1);  // the margin is left alone
    EXPECT_EQ(target.Pixel(1, 3)[0], 1);
    const std::uint8_t* corner = target.Pixel(2, 2);
    // Channels are read as blue, green, red; 7 is the surface's constant blue.
    EXPECT_EQ(corner[0], 7);
    EXPECT_EQ(corner[1], 0);
    EXPECT_EQ(corner[2], 0);
    const std::uint8_t* last = target.Pixel(4, 3);  // device pixel (2, 1)
    EXPECT_EQ(last[1], 1);
    EXPECT_EQ(last[2], 2);
}

TEST(PaintSnapshot, DeviceScaleTwoTakesEveryOtherPixel) {
    RasterImage target(2 + 3, 2 + 2);
    PaintSnapshot(Surface(6, 4, Cairo::FORMAT_RGB24), 2.0, target);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Target pixel (4, 3) has x = 2, y = 1, so it expects red 4 and green 2.
            EXPECT_EQ(target.Pixel(2 + x, 2 + y)[2], 2 * x);
            EXPECT_EQ(target.Pixel(2 + x, 2 + y)[1], 2 * y);
        }
    }
}

TEST(PaintSnapshot, TranslucentPixelsLieOnWhite) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 1, 1);
    surface->flush();
    // Half-covered pure blue, premultiplied: alpha 0x80, blue 0x80.
    *reinterpret_cast<std::uint32_t*>(surface->get_data()) = 0x80000080u;
    surface->mark_dirty();
    RasterImage target(3, 3);
    PaintSnapshot(surface, 1.0, target);
    const std::uint8_t* p = target.Pixel(2, 2);
    // White adds 255 - 0x80 = 0x7f to each channel: blue 0x80 + 0x7f = 0xff, the others 0x7f.
    EXPECT_EQ(p[0], 0xff);
    EXPECT_EQ(p[1], 0x7f);
    EXPECT_EQ(p[2], 0x7f);
}

}  // namespace
}  // namespace quoralt
