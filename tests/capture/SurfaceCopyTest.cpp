/*
 * Checks that turning a Cairo surface into a raster gives the same picture whether the pixels are
 * copied or the surface is released on the way. A numbered surface goes through both conversions
 * and the rasters are compared, once with the surface handed over and once with the test still
 * holding it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "capture/SurfaceCopy.h"

namespace quoralt {
namespace {

// An opaque surface whose every pixel tells its place.
Cairo::RefPtr<Cairo::ImageSurface> NumberedSurface(int width, int height) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, width, height);
    surface->flush();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(surface->get_data() + y * surface->get_stride());
        for (int x = 0; x < width; ++x) {
            // Row and low column byte go into the colour, so a shifted row or column shows: (300,
            // 258) gives 0xFF01022C. Columns 256 apart in a row look alike.
            row[x] = 0xFF000000u | static_cast<std::uint32_t>(y & 0xFFFF) << 8 |
                     static_cast<std::uint32_t>(x & 0xFF);
        }
    }
    surface->mark_dirty();
    return surface;
}

TEST(SurfaceToRasterReleasing, GivesTheSamePictureAsACopy) {
    // Many bands and pages, and a width whose rows do not end on a page boundary.
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{333, 1000}, std::pair{1280, 700}}) {
        const RasterImage copied = SurfaceToRaster(NumberedSurface(width, height));
        const RasterImage taken = SurfaceToRasterReleasing(NumberedSurface(width, height));
        EXPECT_TRUE(taken == copied) << width << "x" << height;
    }
}

TEST(SurfaceToRasterReleasing, ASurfaceHeldElsewhereIsLeftWhole) {
    const auto surface = NumberedSurface(500, 600);
    const RasterImage before = SurfaceToRaster(surface);
    const RasterImage taken = SurfaceToRasterReleasing(surface);
    EXPECT_TRUE(taken == before);
    EXPECT_TRUE(SurfaceToRaster(surface) == before) << "the other holder's surface must stay as it was";
}

}  // namespace
}  // namespace quoralt
