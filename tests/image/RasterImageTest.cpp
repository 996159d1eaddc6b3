#include <gtest/gtest.h>

#include "base/Error.h"
#include "image/RasterImage.h"

namespace quoralt {
namespace {

TEST(RasterImage, RowsArePaddedAndStoredBottomRowFirst) {
    RasterImage image(3, 2);  // 9 pixel bytes, padded to 12
    EXPECT_EQ(image.Stride(), 12u);
    EXPECT_EQ(image.RowBytes(), 9u);
    image.SetPixel(0, 0, 1, 2, 3);  // top row
    image.SetPixel(2, 1, 7, 8, 9);  // bottom row
    const std::uint8_t* block = image.Data();
    EXPECT_EQ(block[0 * 12 + 6], 7);  // bottom row comes first
    EXPECT_EQ(block[1 * 12 + 0], 1);
    EXPECT_EQ(block[1 * 12 + 2], 3);
}

TEST(RasterImage, EqualityIgnoresPadding) {
    RasterImage a(1, 1), b(1, 1);
    a.Fill(10, 20, 30);
    b.Fill(10, 20, 30);
    b.Data()[3] = 99;  // a padding byte
    EXPECT_TRUE(a == b);
    b.SetPixel(0, 0, 10, 20, 31);
    EXPECT_FALSE(a == b);
}

TEST(RasterImage, RefusesImpossibleSizes) {
    EXPECT_THROW(RasterImage(-1, 5), Error);
    EXPECT_TRUE(RasterImage(0, 10).Empty());
}

}  // namespace
}  // namespace quoralt
