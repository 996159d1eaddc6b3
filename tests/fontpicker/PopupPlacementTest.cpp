/*
 * Checks the placement arithmetic of the two popups with plain numbers, so no window or display is
 * needed. The preview cases run through one parameterized test, and the list cases call their
 * function directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/fontpicker/PopupPlacement.h"

namespace quoralt {
namespace {

// The limits in the expected values come from this size: a 240 by 60 preview fits up to x = 1040
// and y = 964.
constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;

struct PreviewCase {
    const char* Name;
    ScreenRect Picker;
    ScreenPoint Expected;
};

class PreviewPlacement : public testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewPlacement, SitsAtTheBottomRightCornerOrMovesAwayFromTheEdges) {
    const ScreenPoint place = PlacePreviewWindow(GetParam().Picker, 240, 60, ScreenWidth, ScreenHeight);
    EXPECT_EQ(place.X, GetParam().Expected.X);
    EXPECT_EQ(place.Y, GetParam().Expected.Y);
}

// Touching the edge still fits: 855 + 185 + 240 = 1280 stays on the right. One pixel more gives
// 1281, so the preview flips to 856 - 240 = 616. Each axis is decided alone, and Corner flips
// both.
INSTANTIATE_TEST_SUITE_P(Edges, PreviewPlacement,
                         testing::Values(PreviewCase{"Free", {100, 200, 185, 24}, {285, 224}},
                                         // Right edge: its right edge meets the picker's left edge.
                                         PreviewCase{"RightEdge", {900, 200, 185, 24}, {660, 224}},
                                         PreviewCase{"JustFitsRight", {855, 200, 185, 24}, {1040, 224}},
                                         PreviewCase{"OnePixelPastRight", {856, 200, 185, 24}, {616, 224}},
                                         // Bottom edge: its bottom edge meets the picker's top edge.
                                         PreviewCase{"BottomEdge", {100, 980, 185, 24}, {285, 920}},
                                         PreviewCase{"JustFitsBottom", {100, 940, 185, 24}, {285, 964}},
                                         PreviewCase{"Corner", {1000, 990, 185, 24}, {760, 930}}),
                         [](const testing::TestParamInfo<PreviewCase>& param) {
                             return std::string(param.param.Name);
                         });

TEST(ListPlacement, OpensBelowOrAboveWhenThereIsNoRoomBelow) {
    EXPECT_EQ(PlaceListWindow({100, 200, 185, 24}, 216, ScreenHeight).Y, 224);
    // Below, the list would end at 924 + 216 = 1140, past 1024, so it goes to 900 - 216 = 684. In
    // the next case 600 pixels are free below and 400 above, so it opens below.
    EXPECT_EQ(PlaceListWindow({100, 900, 185, 24}, 216, ScreenHeight).Y, 684);
    // Not enough room either way: the larger side wins.
    EXPECT_EQ(PlaceListWindow({100, 400, 185, 24}, 900, ScreenHeight).Y, 424);
    EXPECT_EQ(PlaceListWindow({100, 900, 185, 24}, 216, ScreenHeight).X, 100);
}

}  // namespace
}  // namespace quoralt
