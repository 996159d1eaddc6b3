// What a comparison with an earlier run becomes: the line's words, the report's
// fields, the worker's record, and where a saved picture lies on its page.
#include <gtest/gtest.h>

#include "cli/grab/AddressReport.h"
#include "cli/grab/ChangeReport.h"
#include "cli/grab/ChangeWatch.h"
#include "cli/grab/RunChannel.h"
#include "cli/grab/RunReport.h"

namespace quoralt {
namespace {

ChangeReport Compared(std::size_t changed, std::size_t area, std::vector<PixelRect> regions) {
    ChangeReport changes;
    changes.Result = ChangeReport::State::Compared;
    changes.ChangedPixels = changed;
    changes.Area = area;
    changes.Regions = std::move(regions);
    return changes;
}

std::string Quote(const std::string& text) { return text.empty() ? "null" : "\"" + text + "\""; }

TEST(ChangeText, TellsTheShareWithTheDecimalsThatShowIt) {
    const struct {
        ChangeReport Changes;
        const char* Text;
    } cases[] = {
        {Compared(18, 1000, {{0, 0, 1, 1}, {5, 5, 6, 6}}), "changed 1.8% in 2 regions"},
        {Compared(1, 1, {{0, 0, 1, 1}}), "changed 100.0% in 1 region"},
        {Compared(1, 25'600'000, {{0, 0, 1, 1}}), "changed 0.000004% in 1 region"},
        {Compared(4, 100'000, {{0, 0, 2, 2}}), "changed 0.004% in 1 region"},
        {Compared(0, 1000, {}), "unchanged"},
        {ChangeReport{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChangeText(c.Changes), c.Text);
    }
    ChangeReport missing;
    missing.Result = ChangeReport::State::NoEarlier;
    missing.Problem = "nothing to compare with: old/a.png is not there";
    EXPECT_EQ(ChangeText(missing), missing.Problem);
}

TEST(ChangeJsonFields, GivesTheFieldsOnlyWhenAComparisonWasAsked) {
    EXPECT_EQ(ChangeJsonFields(ChangeReport{}, Quote), "");
    ChangeReport changes = Compared(450, 1'000'000, {{40, 300, 440, 420}});
    changes.DiffFile = "new/a.diff.png";
    EXPECT_EQ(ChangeJsonFields(changes, Quote),
              ",\"changed_pixels\":450,\"changed_fraction\":0.00045,\"changed_regions\":[{\"x\":40,\"y\":300,"
              "\"width\":400,\"height\":120}],\"diff\":\"new/a.diff.png\",\"compare_problem\":null");
    EXPECT_EQ(ChangeJsonFields(Compared(0, 10, {}), Quote),
              ",\"changed_pixels\":0,\"changed_fraction\":0.0,\"changed_regions\":[],\"diff\":null,"
              "\"compare_problem\":null");
    ChangeReport failed;
    failed.Result = ChangeReport::State::Failed;
    failed.Problem = "not compared: bad";
    EXPECT_EQ(ChangeJsonFields(failed, Quote),
              ",\"changed_pixels\":null,\"changed_fraction\":null,\"changed_regions\":null,\"diff\":null,"
              "\"compare_problem\":\"not compared: bad\"");
}

TEST(ChangeRecord, CrossesFromTheWorkerWhole) {
    AddressReport report;
    report.Number = 3;
    report.Address = "http://a/";
    report.Captured = true;
    report.Changes = Compared(7, 99, {{1, 2, 3, 4}, {-5, 6, 70, 80}});
    // A file name may hold the record's separators.
    report.Changes.DiffFile = "odd\tname\x1f;x.diff.png";
    const AddressReport back = DecodeRecord(EncodeRecord(report));
    EXPECT_EQ(back.Changes.Result, ChangeReport::State::Compared);
    EXPECT_EQ(back.Changes.ChangedPixels, 7u);
    EXPECT_EQ(back.Changes.Area, 99u);
    EXPECT_EQ(back.Changes.Regions, report.Changes.Regions);
    EXPECT_EQ(back.Changes.DiffFile, report.Changes.DiffFile);

    report.Changes = ChangeReport{};
    report.Changes.Result = ChangeReport::State::NoEarlier;
    report.Changes.Problem = "nothing to compare with: x";
    const AddressReport missing = DecodeRecord(EncodeRecord(report));
    EXPECT_EQ(missing.Changes.Result, ChangeReport::State::NoEarlier);
    EXPECT_EQ(missing.Changes.Problem, "nothing to compare with: x");
    EXPECT_EQ(DecodeRecord(EncodeRecord(AddressReport{})).Changes.Result, ChangeReport::State::NotAsked);
}

TEST(SavedPictureFrame, MapsRegionsBackToThePageThroughScaleSelectionHeaderAndElement) {
    GrabOptions options;
    // The whole page at scale 1: file and page pixels are one.
    SavedPictureFrame frame = FrameOfSavedPicture(options, std::nullopt, 800, 600, 600);
    EXPECT_EQ(frame.ToPage({40, 300, 440, 420}), (PixelRect{40, 300, 440, 420}));

    // Scale 2 and a header line of 30 device pixels above the page.
    options.Scale = 2;
    frame = FrameOfSavedPicture(options, std::nullopt, 1600, 1200, 1230);
    EXPECT_EQ(frame.ToFile({40, 300, 440, 420}), (PixelRect{80, 630, 880, 870}));
    EXPECT_EQ(frame.ToPage({80, 630, 880, 870}), (PixelRect{40, 300, 440, 420}));
    EXPECT_EQ(frame.ToPage({81, 631, 879, 869}), (PixelRect{40, 300, 440, 420}));  // rounded outwards

    // A selection (corners in any order) of the element --element kept at (10, 20).
    options.Scale = 1;
    options.Selection = PixelRect{300, 200, 100, 50};
    frame = FrameOfSavedPicture(options, PixelRect{10, 20, 510, 420}, 500, 400, 150);
    EXPECT_EQ(frame.ToFile({110, 70, 120, 80}), (PixelRect{0, 0, 10, 10}));
    EXPECT_EQ(frame.ToPage({0, 0, 10, 10}), (PixelRect{110, 70, 120, 80}));
}

TEST(DiffFileName, SitsBesideTheFile) {
    EXPECT_EQ(DiffFileName("new/3-host.png"), "new/3-host.diff.png");
    EXPECT_EQ(DiffFileName("a.b/page.jpg"), "a.b/page.diff.png");
}

}  // namespace
}  // namespace quoralt
