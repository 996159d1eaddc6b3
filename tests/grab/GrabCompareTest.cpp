// quoralt-grab --compare-with: a run against an earlier one, as a user runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "image/readers/ImageReaders.h"
#include "tests/grab/GrabPages.h"
#include "tests/grab/ToolRun.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using grabtest::Quoted;
using grabtest::RunGrabTool;
using grabtest::Shell;
using grabtest::ToolResult;

// A page with what makes captures differ if anything does: text, a focused field with
// its caret, an animation and a transition that never end, a box that scrolls (with
// its scroll bar), an element whose text changes every time (#clock), and the block
// the changed page changes (#news, 400 x 120 at 40, 300).
std::string WatchedPage(const std::string& newsColour, const std::string& newsText,
                        const std::string& clock) {
    // The three arguments go into the markup as they stand, without escaping, so callers pass
    // plain text and a CSS colour. Sizes and positions are fixed: #news keeps its 400 x 120 box
    // however long its text is, which lets the tests expect an exact region. The script starts the
    // 60 s transition of #fade by adding its class in an animation frame.
    return R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Watched</title><style>
html, body { margin: 0; background: #fff; font: 16px/20px sans-serif; }
header { height: 60px; background: #234; color: #fff; padding: 10px 40px; box-sizing: border-box; }
#clock { position: absolute; right: 20px; top: 80px; width: 200px; height: 30px; }
input { position: absolute; left: 40px; top: 80px; width: 200px; }
#spin { position: absolute; left: 300px; top: 80px; width: 40px; height: 40px; background: #c33;
        animation: spin 1s linear infinite; }
@keyframes spin { to { transform: rotate(360deg); } }
#fade { position: absolute; left: 360px; top: 80px; width: 40px; height: 40px; background: #3c3;
        transition: opacity 60s; }
#fade.on { opacity: 0.1; }
#scroller { position: absolute; left: 40px; top: 140px; width: 300px; height: 120px; overflow: auto; }
#news { position: absolute; left: 40px; top: 300px; width: 400px; height: 120px; background: )HTML" +
           newsColour + R"HTML(; }
p { position: absolute; left: 40px; top: 460px; width: 700px; margin: 0; }
</style></head><body>
<header>A page that is watched for changes</header>
<input autofocus value="typed text">
<div id="spin"></div><div id="fade"></div>
<div id="clock">)HTML" +
           clock + R"HTML(</div>
<div id="scroller">)HTML" +
           std::string(40, 'x') +
           R"HTML(<br>Line<br>Line<br>Line<br>Line<br>Line<br>Line<br>Line<br>Line</div>
<div id="news">)HTML" +
           newsText + R"HTML(</div>
<p>Some words that stay as they are from one run to the next, wrapped over lines as
text is, with anti-aliased edges on every letter of them.</p>
<script>requestAnimationFrame(() => document.getElementById('fade').classList.add('on'));</script>
</body></html>)HTML";
}

// The report's comparison fields of its one record: changed_pixels, changed_fraction,
// the regions as "x y width height" each, and the diff file ("-" for null).
struct ChangeFields {
    // Kept as the text Python prints, so that a null, shown as "-", stays apart from a count of 0.
    std::string Pixels, Fraction, Diff;
    // Empty both for a null list and for a list without entries, since the script prints no line
    // for either.
    std::vector<std::array<int, 4>> Regions;
};

// Lets Python parse the JSON, so the report is judged by a reader other than the tool's own code.
// Just the first line is read, which is enough for a run with one address.
ChangeFields ReadChangeFields(const fs::path& report) {
    const auto [parsed, text] = Shell(
        "python3 -c 'import json, sys\n"
        "r = json.loads(open(sys.argv[1], encoding=\"utf-8\").readline())\n"
        "n = lambda v: \"-\" if v is None else str(v)\n"
        "print(n(r[\"changed_pixels\"])); print(n(r[\"changed_fraction\"])); print(n(r[\"diff\"]))\n"
        "for b in r[\"changed_regions\"] or []: print(b[\"x\"], b[\"y\"], b[\"width\"], b[\"height\"])' " +
        Quoted(report.string()));
    EXPECT_TRUE(parsed) << text;
    std::istringstream lines(text);
    // The reads must follow the order of the script's prints: pixels, fraction and diff on a line
    // each, then one line of four numbers for each region.
    ChangeFields fields;
    std::getline(lines, fields.Pixels);
    std::getline(lines, fields.Fraction);
    std::getline(lines, fields.Diff);
    for (std::array<int, 4> box{}; lines >> box[0] >> box[1] >> box[2] >> box[3];) {
        fields.Regions.push_back(box);
    }
    return fields;
}

// Gives each test its own folder, a page server and a tool run that works in that folder. The
// usual course is to publish a page with AddPage, capture it with Grab, publish a changed page at
// the same address and capture again with --compare-with. The exit codes told apart are 0 for no
// change, 3 for a change, 1 for a comparison that failed and 2 for wrong arguments.
class GrabCompare : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep test runs that go on at the same time out of
        // each other's folders.
        dir_ = fs::temp_directory_path() / ("quoralt-grab-compare-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process numbers come round again, so a folder left by a run that was cut short could
        // bear the same name; its old captures would upset the comparisons.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Lets the tests give plain folder names such as "before", and makes the paths in messages
        // and reports relative, as in "after/watched.diff.png".
        run_.WorkingFolder = dir_.string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A run without --compare-with holds the page still as one with it does when given
    // --disable-animations: the first of a series.
    ToolResult Grab(const std::string& folder, Args more = {"--disable-animations"}) {
        // The name is the same for each run because the earlier file is looked up by it in the
        // other folder. The viewport of 800 x 600 gives the 480,000 pixels the expected shares are
        // worked out from.
        Args arguments{"--output-dir", folder, "--name",     "watched",
                       "--format",     "png",  "--viewport", "800x600"};
        // The extra options come after the fixed ones, so a --format among them follows the png
        // above. Passing them replaces the default, so --disable-animations has to be named again
        // where it is wanted.
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back(pages_.Url("/watched"));
        return RunGrabTool(arguments, run_);
    }

    fs::path dir_;
    grabtest::ToolRunOptions run_;
    grabtest::GrabPages pages_;
};

TEST_F(GrabCompare, ThePageCapturedAgainAndAgainComparesEqual) {
    pages_.AddPage("/watched", WatchedPage("#36c", "News of the day", "12:00"));
    const ToolResult first = Grab("run0");
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    // Each run is compared with the one just before it, not with run0, so ten separate pairs have
    // to come out equal.
    for (int run = 1; run <= 10; ++run) {
        const std::string folder = "run" + std::to_string(run);
        const ToolResult again =
            Grab(folder, {"--compare-with", "run" + std::to_string(run - 1), "--report", folder + ".jsonl"});
        ASSERT_EQ(again.ExitCode, 0) << "run " << run << ": " << again.Err;
        EXPECT_NE(again.Err.find(", unchanged"), std::string::npos) << again.Err;
        const ChangeFields fields = ReadChangeFields(dir_ / (folder + ".jsonl"));
        EXPECT_EQ(fields.Pixels, "0") << "run " << run;
        EXPECT_EQ(fields.Fraction, "0.0");
        EXPECT_EQ(fields.Diff, "-");
        EXPECT_TRUE(fields.Regions.empty());
        // An equal comparison leaves no diff picture behind, in line with the null in the report.
        EXPECT_FALSE(fs::exists(dir_ / folder / "watched.diff.png"));
    }
}

TEST_F(GrabCompare, AChangedBlockFailsWithThreeAndItsBoxIsDrawn) {
    pages_.AddPage("/watched", WatchedPage("#36c", "News of the day", "12:00"));
    ASSERT_EQ(Grab("before").ExitCode, 0);
    // The same address now gives another page. The clock text is left alone, so #news is the one
    // block that differs.
    pages_.AddPage("/watched", WatchedPage("#c63", "Other news, longer than before", "12:00"));
    const ToolResult changed = Grab("after", {"--compare-with", "before", "--report", "report.jsonl"});
    ASSERT_EQ(changed.ExitCode, 3) << changed.Err;
    EXPECT_NE(changed.Err.find(" in 1 region"), std::string::npos) << changed.Err;

    const ChangeFields fields = ReadChangeFields(dir_ / "report.jsonl");
    // The block is 400 x 120 = 48,000 of the page's 480,000 pixels: about a tenth.
    EXPECT_GT(std::stol(fields.Pixels), 40000) << fields.Pixels;
    // The upper bound is the whole block; one pixel more would mean that something outside it was
    // counted.
    EXPECT_LE(std::stol(fields.Pixels), 48000) << fields.Pixels;
    // A share of 9 point something: 9 % of 480,000 is 43,200, so this asks for more than the
    // 40,000 above. It stays under the full 10 % if some pixels in the block are alike in both
    // pages.
    EXPECT_NE(changed.Err.find(", changed 9."), std::string::npos) << changed.Err;
    ASSERT_EQ(fields.Regions.size(), 1u);
    EXPECT_EQ(fields.Regions[0], (std::array<int, 4>{40, 300, 400, 120}));
    EXPECT_EQ(fields.Diff, "after/watched.diff.png");

    // The diff as an independent decoder reads it: the page's size, red in the block,
    // the outline just outside it, and the rest of the page pale.
    const auto [identified, size] =
        Shell("identify -format '%w %h' " + Quoted((dir_ / fields.Diff).string()));
    ASSERT_TRUE(identified) << size;
    EXPECT_EQ(size, "800 600");
    const RasterImage diff = ReadImageFile((dir_ / fields.Diff).string());
    const auto rgb = [&](int x, int y) {
        // The picture holds blue first, so the bytes are turned round to give red, green, blue.
        const std::uint8_t* p = diff.Pixel(x, y);
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    // The block covers x from 40 to 439 and y from 300 to 419, so this point lies inside it.
    EXPECT_EQ(rgb(60, 310), (std::array<int, 3>{255, 0, 0}));
    // Two pixels left of the block's edge at x = 40.
    EXPECT_EQ(rgb(38, 350), (std::array<int, 3>{0, 90, 255}));
    // Just past the lower right corner: one pixel to the right of the block and two below it.
    EXPECT_EQ(rgb(440, 421), (std::array<int, 3>{0, 90, 255}));
    const std::array<int, 3> header = rgb(20, 30);  // the dark header, faded
    // The header's #234 is 34, 51, 68, so equal red and green show that the colour was taken out,
    // and a value above 180 that it was made lighter.
    EXPECT_EQ(header[0], header[1]);
    EXPECT_GT(header[0], 180);
}

// Files that do not hold the page's pixels exactly are read back: a JPEG, and a PNG
// with a header line above the page. The region is still told in the page's CSS pixels.
TEST_F(GrabCompare, FilesReadBackGiveTheSameRegion) {
    const struct {
        const char* Name;
        Args Options;
        int Slack;  // JPEG's 8 x 8 blocks may blur the block's edge
    } cases[] = {
        {"jpg", {"--format", "jpg"}, 8},
        {"header", {"--header", "Watched: [title]"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string before = std::string(c.Name) + "-before";
        const std::string after = std::string(c.Name) + "-after";
        const std::string same = std::string(c.Name) + "-same";
        pages_.AddPage("/watched", WatchedPage("#36c", "News of the day", "12:00"));
        Args first = c.Options;
        // This run has no --compare-with, so it must be told to hold the page still.
        first.push_back("--disable-animations");
        ASSERT_EQ(Grab(before, first).ExitCode, 0);
        Args again = c.Options;
        again.insert(again.end(), {"--compare-with", before});
        // The unchanged page comes first, to show that storing and reading back the file does not
        // itself count as a change.
        const ToolResult unchanged = Grab(same, again);
        EXPECT_EQ(unchanged.ExitCode, 0) << unchanged.Err;
        pages_.AddPage("/watched", WatchedPage("#c63", "Other news, longer than before", "12:00"));
        // The same options serve the second comparison, now with a report to read the region from.
        again.insert(again.end(), {"--report", after + ".jsonl"});
        const ToolResult changed = Grab(after, again);
        EXPECT_EQ(changed.ExitCode, 3) << changed.Err;
        const ChangeFields fields = ReadChangeFields(dir_ / (after + ".jsonl"));
        ASSERT_EQ(fields.Regions.size(), 1u) << changed.Err;
        const std::array<int, 4>& box = fields.Regions[0];
        EXPECT_NEAR(box[0], 40, c.Slack);
        EXPECT_NEAR(box[1], 300, c.Slack);
        // Both edges of the block may move by the slack, so a width or height may be off by twice
        // as much: 16 pixels for JPEG, none for the header case.
        EXPECT_NEAR(box[2], 400, 2 * c.Slack);
        EXPECT_NEAR(box[3], 120, 2 * c.Slack);
    }
}

TEST_F(GrabCompare, IgnoredElementsDoNotCountAndTheRestStill) {
    pages_.AddPage("/watched", WatchedPage("#36c", "News of the day", "12:00"));
    ASSERT_EQ(Grab("before").ExitCode, 0);
    pages_.AddPage("/watched", WatchedPage("#36c", "News of the day", "12:01"));
    // The control run: without --ignore-elements the new clock text alone is enough for exit code
    // 3.
    const ToolResult ticking = Grab("plain", {"--compare-with", "before"});
    EXPECT_EQ(ticking.ExitCode, 3) << ticking.Err;
    const ToolResult ignored =
        Grab("ignored", {"--compare-with", "before", "--ignore-elements", "#clock", "--report", "r.jsonl"});
    EXPECT_EQ(ignored.ExitCode, 0) << ignored.Err;
    EXPECT_EQ(ReadChangeFields(dir_ / "r.jsonl").Pixels, "0");

    // Clock and block both change now. The header is ignored too, which shows that the option may
    // be repeated, and the block must still be found as the single region.
    pages_.AddPage("/watched", WatchedPage("#c63", "News of the day", "12:02"));
    const ToolResult both = Grab("both", {"--compare-with", "before", "--ignore-elements", "#clock",
                                          "--ignore-elements", "header", "--report", "both.jsonl"});
    EXPECT_EQ(both.ExitCode, 3) << both.Err;
    const ChangeFields fields = ReadChangeFields(dir_ / "both.jsonl");
    ASSERT_EQ(fields.Regions.size(), 1u) << both.Err;
    EXPECT_EQ(fields.Regions[0], (std::array<int, 4>{40, 300, 400, 120}));
}

TEST_F(GrabCompare, WithoutAnEarlierFileTheLineSaysSo) {
    pages_.AddPage("/watched", WatchedPage("#36c", "News of the day", "12:00"));
    // The folder has to exist: one that is missing is refused as a wrong argument with exit code
    // 2, while an empty one just leaves nothing to compare.
    fs::create_directories(dir_ / "empty");
    const ToolResult result = Grab("first", {"--compare-with", "empty", "--report", "first.jsonl"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_NE(result.Err.find("nothing to compare with: empty/watched.png is not there"), std::string::npos)
        << result.Err;
    // Null rather than 0, so a reader of the report can tell "not compared" from "no difference".
    EXPECT_EQ(ReadChangeFields(dir_ / "first.jsonl").Pixels, "-");
}

TEST_F(GrabCompare, AnUnreadableEarlierFileFailsTheRunButKeepsTheCapture) {
    pages_.AddPage("/watched", WatchedPage("#36c", "News of the day", "12:00"));
    fs::create_directories(dir_ / "broken");
    // The file has the name the run looks for but is no picture, so the run gets as far as reading
    // it.
    Shell("printf 'not a picture' > " + Quoted((dir_ / "broken" / "watched.png").string()));
    const ToolResult result = Grab("new", {"--compare-with", "broken"});
    // Code 1 and not 3: whether the page changed is not known.
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_NE(result.Err.find("not compared: Cannot read image"), std::string::npos) << result.Err;
    EXPECT_TRUE(fs::exists(dir_ / "new" / "watched.png"));
}

TEST_F(GrabCompare, ItsMistakesAreToldBeforeAnyPageLoads) {
    // The rows use "old" as a folder that exists and "missing" as one that does not, so each row
    // meets just the mistake it is about.
    fs::create_directories(dir_ / "old");
    // Each row pairs a command line with words its message must hold. The third gives no --name
    // and gets the same complaint as the one with [time] in its name; "0,1" stands for a decimal
    // comma.
    const struct {
        Args Arguments;
        const char* Says;
    } cases[] = {
        {{"--compare-with", "old", "-o", "x.png"}, "--compare-with needs --output-dir"},
        {{"--compare-with", "missing", "--output-dir", "new", "--name", "x"}, "is none"},
        {{"--compare-with", "old", "--output-dir", "new"}, "without [date] and [time]"},
        {{"--compare-with", "old", "--output-dir", "new", "--name", "[n]-[time]"},
         "without [date] and [time]"},
        {{"--compare-with", "old", "--output-dir", "new", "--name", "x", "--format", "webp"},
         "jpg, png and bmp"},
        {{"--compare-with", "old", "--output-dir", "old", "--name", "x"}, "another folder"},
        {{"--change-threshold", "1.5", "--compare-with", "old", "--output-dir", "new", "--name", "x"},
         "from 0 to 1"},
        {{"--change-threshold", "0,1"}, "from 0 to 1"},
        {{"--ignore-elements", "#ad", "-o", "x.png"}, "is for --compare-with"},
    };
    for (const auto& c : cases) {
        Args arguments = c.Arguments;
        arguments.push_back(pages_.Url("/page/x"));
        const ToolResult result = RunGrabTool(arguments, run_);
        EXPECT_EQ(result.ExitCode, 2) << result.Err;
        EXPECT_NE(result.Err.find(c.Says), std::string::npos) << result.Err;
    }
    // Several rows name "new" as their output folder, so its absence shows that the arguments were
    // refused before output was prepared.
    EXPECT_FALSE(fs::exists(dir_ / "new"));
}

}  // namespace
}  // namespace quoralt
