/*
 * Checks how much of a page a capture may keep, given a size ceiling and the free memory, and how
 * the cut is worded for the user. A table of pages runs through one parameterised test, which
 * plans the cut and then describes that same result. Separate tests cover a page of which not even
 * one row fits, and the replaceable reading of free memory that makes such limits testable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/Error.h"
#include "capture/CaptureCeiling.h"

namespace quoralt {
namespace {

constexpr std::uint64_t GB = std::uint64_t{1} << 30;
// Half of this is still 32 GB, far above the 960,000,000 bytes of 1280 x 250,000 pixels at 3
// bytes, so memory does not decide in the rows that use it.
constexpr std::uint64_t Plenty = 64 * GB;

// The table fills this by position, so a member added or moved here means changing each row.
struct PlanCase {
    const char* Name;
    int Width;
    int Height;
    // Device pixels per page pixel; it counts in both directions, so 2 makes four times the bytes.
    double Ratio;
    double BytesPerPixel;
    CaptureCeiling Ceiling;
    std::uint64_t Available;
    CaptureCut::Reason Why;
    int KeptWidth;
    int KeptHeight;
    const char* Text;  // with the command line's names
};

// An empty ceiling means the defaults, which the rows show to be 32,767 wide and 250,000 high.
// Memory rows use half of what is available: 536,870,912 / (1000 x 3) gives 178,956 whole rows,
// and at ratio 2 the divisor is 12,000, giving 44,739. The snapshot row has 134,217,728 bytes for
// 1280 px rows, which at 7 bytes a pixel gives 14,979.
const PlanCase kPlans[] = {
    {"Fits", 1280, 20000, 1, TileBytesPerPixel, {}, Plenty, CaptureCut::Reason::None, 1280, 20000, ""},
    {"ExactlyAtTheCeiling",
     1280,
     250000,
     1,
     TileBytesPerPixel,
     {},
     Plenty,
     CaptureCut::Reason::None,
     1280,
     250000,
     ""},
    {"TallPageCutAtTheCeiling",
     1280,
     3000000,
     1,
     TileBytesPerPixel,
     {},
     Plenty,
     CaptureCut::Reason::Ceiling,
     1280,
     250000,
     "cut at 250,000 of 3,000,000 px (--max-height)"},
    {"WidePageCutAtTheCeiling",
     40000,
     800,
     1,
     TileBytesPerPixel,
     {},
     Plenty,
     CaptureCut::Reason::Ceiling,
     32767,
     800,
     "cut at 32,767 of 40,000 px wide (--max-width)"},
    {"BothSidesCut",
     640,
     60000,
     1,
     TileBytesPerPixel,
     {300, 5000},
     Plenty,
     CaptureCut::Reason::Ceiling,
     300,
     5000,
     "cut at 5,000 of 60,000 px, 300 of 640 px wide (--max-height)"},
    // Half of 1 GB at 3 bytes a pixel, 1000 px wide: 178,956 rows.
    {"MemoryDecidesBeforeTheCeiling",
     1000,
     3000000,
     1,
     TileBytesPerPixel,
     {},
     GB,
     CaptureCut::Reason::Memory,
     1000,
     178956,
     "cut at 178,956 of 3,000,000 px (memory)"},
    // Twice the device pixels each way: four times the bytes.
    {"ScaleTwoCountsDevicePixels",
     1000,
     3000000,
     2,
     TileBytesPerPixel,
     {},
     GB,
     CaptureCut::Reason::Memory,
     1000,
     44739,
     "cut at 44,739 of 3,000,000 px (memory)"},
    // The snapshot holds the engine's drawing and our copy at once.
    {"SnapshotNeedsMoreThanTiles",
     1280,
     30000,
     1,
     SnapshotBytesPerPixel,
     {},
     256 * (std::uint64_t{1} << 20),
     CaptureCut::Reason::Memory,
     1280,
     14979,
     "cut at 14,979 of 30,000 px (memory)"},
    {"EmptyPageIsNotCut", 0, 0, 1, TileBytesPerPixel, {}, 0, CaptureCut::Reason::None, 0, 0, ""},
};

class PlanCaptureTest : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanCaptureTest, KeepsTheTopLeftPartThatFitsAndSaysWhy) {
    const PlanCase& c = GetParam();
    const CaptureCut cut = PlanCapture(c.Width, c.Height, c.Ratio, c.BytesPerPixel, c.Ceiling, c.Available);
    EXPECT_EQ(cut.Why, c.Why);
    EXPECT_EQ(cut.PageWidth, c.Width);
    EXPECT_EQ(cut.PageHeight, c.Height);
    EXPECT_EQ(cut.KeptWidth, c.KeptWidth);
    EXPECT_EQ(cut.KeptHeight, c.KeptHeight);
    EXPECT_EQ(DescribeCut(cut, "--max-height", "--max-width"), c.Text);
}

INSTANTIATE_TEST_SUITE_P(Plans, PlanCaptureTest, testing::ValuesIn(kPlans),
                         [](const testing::TestParamInfo<PlanCase>& planCase) {
                             // Becomes the last part of the test's name, so it must be unique in
                             // the table and hold only letters, digits and underscores.
                             return std::string(planCase.param.Name);
                         });

// Half of 1000 bytes is 500, while one row takes 1280 x 3 = 3840. The empty page in the table also
// has no memory, yet it passes because it needs none.
TEST(PlanCapture, NotOneRowInMemoryIsAnErrorNotAnEmptyPicture) {
    EXPECT_THROW(PlanCapture(1280, 1000, 1, TileBytesPerPixel, {}, 1000), Error);
}

TEST(AvailableMemory, ReadsTheMachineUnlessATestStandsInForIt) {
    const std::uint64_t real = AvailableMemory();
    EXPECT_GT(real, std::uint64_t{0});
    ReplaceAvailableMemory([] { return std::uint64_t{12345}; });
    EXPECT_EQ(AvailableMemory(), 12345u);
    // An empty function brings the real reading back; without this, later tests in the process
    // would still get 12345. The check after it does not compare with the first reading, since
    // free memory changes between calls.
    ReplaceAvailableMemory({});
    EXPECT_NE(AvailableMemory(), 12345u);
}

}  // namespace
}  // namespace quoralt
