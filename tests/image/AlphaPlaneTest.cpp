// The coverage that goes beside a picture laid on white: cut and extended with it, and
// taken back off the white for a PNG with alpha.
#include <gtest/gtest.h>

#include <vector>

#include "base/Error.h"
#include "image/AlphaPlane.h"

namespace quoralt {
namespace {

// A plane whose every value tells its place: 10 * y + x.
AlphaPlane Numbered(int width, int height) {
    AlphaPlane plane(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            plane.Row(y)[x] = static_cast<std::uint8_t>(10 * y + x);
        }
    }
    return plane;
}

TEST(AlphaPlane, StartsOpaqueAndTellsWhenItIsNot) {
    AlphaPlane plane(3, 2);
    EXPECT_TRUE(plane.Opaque());
    plane.Row(1)[2] = 254;
    EXPECT_FALSE(plane.Opaque());
    EXPECT_TRUE(AlphaPlane().Empty());
}

TEST(AlphaPlane, IsCutLikeItsPictureWithCornersInAnyOrderAndHeldInside) {
    const AlphaPlane plane = Numbered(5, 4);
    const AlphaPlane cut = CroppedAlpha(plane, PixelRect{4, 3, 1, 1});
    ASSERT_EQ(cut.Width(), 3);
    ASSERT_EQ(cut.Height(), 2);
    EXPECT_EQ(cut.Row(0)[0], 11);
    EXPECT_EQ(cut.Row(1)[2], 23);

    const AlphaPlane clipped = CroppedAlpha(plane, PixelRect{3, -5, 99, 2});
    EXPECT_EQ(clipped.Width(), 2);
    EXPECT_EQ(clipped.Height(), 2);
    EXPECT_EQ(clipped.Row(1)[1], 14);

    // A selection of nothing leaves the picture whole, as its crop does.
    const AlphaPlane whole = CroppedAlpha(plane, PixelRect{2, 2, 2, 3});
    EXPECT_EQ(whole.Width(), 5);
    EXPECT_EQ(whole.Height(), 4);
}

TEST(AlphaPlane, AHeaderLineAboveIsOpaque) {
    const AlphaPlane plane = Numbered(2, 2);
    const AlphaPlane stamped = WithOpaqueRowsAbove(plane, 3);
    ASSERT_EQ(stamped.Height(), 5);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(stamped.Row(y)[0], 255);
        EXPECT_EQ(stamped.Row(y)[1], 255);
    }
    EXPECT_EQ(stamped.Row(3)[1], 1);
    EXPECT_EQ(stamped.Row(4)[0], 10);
}

// A channel laid on white at some coverage, and the colour it was painted in.
struct OffWhiteCase {
    int OnWhite;
    int Alpha;
    int Painted;
};

TEST(AlphaPlane, AColourIsTakenBackOffTheWhite) {
    const OffWhiteCase cases[] = {
        {255, 0, 0},      // nothing painted: transparent black
        {200, 255, 200},  // opaque: as it is
        {255, 255, 255},  // opaque white stays white
        {127, 128, 0},    // black at half coverage shows half the white
        {255, 128, 255},  // white at half coverage is all white
        {191, 128, 128},  // grey 128 at half: 64 premultiplied
        {255, 1, 255},    // the faintest coverage of white
        {254, 1, 0},      // the faintest coverage of black
        {100, 50, 0},     // darker than its coverage allows: taken as black
    };
    for (const OffWhiteCase& c : cases) {
        EXPECT_EQ(ChannelOffWhite(static_cast<std::uint8_t>(c.OnWhite), static_cast<std::uint8_t>(c.Alpha)),
                  c.Painted)
            << c.OnWhite << " at " << c.Alpha;
    }
}

TEST(AlphaPlane, RowsCarryTheColourOffWhiteAndTheCoverage) {
    RasterImage image(2, 2);
    image.Fill(255, 255, 255);
    image.SetPixel(1, 0, 10, 20, 30);     // opaque
    image.SetPixel(0, 1, 127, 255, 191);  // half coverage: black, white, grey 128
    AlphaPlane alpha(2, 2);
    alpha.Row(0)[0] = 0;
    alpha.Row(1)[0] = 128;
    RowsWithAlpha rows(image, alpha);
    ASSERT_TRUE(rows.HasAlpha());
    const std::uint8_t* top = rows.NextRow();
    EXPECT_EQ(std::vector<int>(top, top + 8), (std::vector<int>{0, 0, 0, 0, 10, 20, 30, 255}));
    const std::uint8_t* bottom = rows.NextRow();
    EXPECT_EQ(std::vector<int>(bottom, bottom + 8), (std::vector<int>{0, 255, 128, 128, 255, 255, 255, 255}));

    EXPECT_THROW(RowsWithAlpha(image, AlphaPlane(2, 3)), Error);
}

}  // namespace
}  // namespace quoralt
