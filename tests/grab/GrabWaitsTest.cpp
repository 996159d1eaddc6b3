// What quoralt-grab waits for before a capture, the one element it can capture
// instead of the page, what it tells of the server's answer and of a page still
// arriving, and the pages it reads from files and standard input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "capture/BitmapCopy.h"
#include "image/PixelRect.h"
#include "image/readers/ImageReaders.h"
#include "tests/grab/ColourProbes.h"
#include "tests/grab/GrabPages.h"
#include "tests/grab/ToolRun.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using grabtest::RunGrabTool;
using grabtest::ToolResult;

using grabtest::Rgb;

constexpr Rgb White{255, 255, 255};
constexpr Rgb Green{0, 160, 0};
constexpr Rgb Magenta{200, 0, 200};

using grabtest::Describe;
using grabtest::Near;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A single-page application: its content is in the page from the start but not shown,
// and is shown 1.5 s after the load, when the application also says it is ready.
const char* const LatePage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Late</title><style>
html, body { margin: 0; background: rgb(255,255,255); }
#late { display: none; height: 200px; background: rgb(0,160,0); }
</style></head><body><div id="late"></div><script>
addEventListener('load', () => setTimeout(() => {
  document.getElementById('late').style.display = 'block';
  window.app = {ready: true};
}, 1500));
</script></body></html>)HTML";

// An element taller than the view, 5 px from the left edge: its inset is cut by the
// page's edge on the left and at the bottom. Its gradient and stripes make any shift
// of the cut show.
const char* const TallPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Tall</title><style>
html, body { margin: 0; background: rgb(250,250,210); }
body { height: 1800px; }
#tall { position: absolute; left: 5px; top: 300px; width: 400px; height: 1500px;
        border: 3px solid rgb(0,0,0);
        background: repeating-linear-gradient(45deg, rgba(255,255,255,.5) 0 7px, transparent 7px 19px),
                    linear-gradient(rgb(200,0,0), rgb(0,0,200)); }
</style></head><body><div id="tall"></div></body></html>)HTML";

class GrabWaits : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quoralt-waits-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        run_.WorkingFolder = dir_.string();
        server_.AddPage("/late", LatePage);
        server_.AddPage("/tall", TallPage);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> Files(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    grabtest::GrabPages server_;
    fs::path dir_;
    grabtest::ToolRunOptions run_;
};

struct WaitCase {
    const char* Name;
    Args Options;
    int ExitCode;
    bool ContentShown;
    const char* Message;  // on the address's line
};

class GrabWaitFor : public GrabWaits, public ::testing::WithParamInterface<WaitCase> {};

// Cookie pop-ups are left alone, so that their own wait cannot stand in for ours.
TEST_P(GrabWaitFor, TheLateContentIsThereExactlyWhenWaitedFor) {
    Args arguments{"--viewport", "400x300", "--keep-cookie-popups", "--format", "bmp", "-o", "late.bmp"};
    arguments.insert(arguments.end(), GetParam().Options.begin(), GetParam().Options.end());
    arguments.push_back(server_.Url("/late"));
    const ToolResult result = RunGrabTool(arguments, run_);
    ASSERT_EQ(result.ExitCode, GetParam().ExitCode) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 1u) << result.Err;
    EXPECT_TRUE(Contains(result.ErrLines[0], GetParam().Message)) << result.ErrLines[0];
    if (GetParam().ExitCode != 0) {
        EXPECT_EQ(Files(dir_), Args{});
        return;
    }
    const RasterImage page = ReadImageFile((dir_ / "late.bmp").string());
    const unsigned char* probe = page.Pixel(50, 100);
    EXPECT_TRUE(Near(probe, GetParam().ContentShown ? Green : White)) << Describe(probe);
}

// The cases that run out of time leave the page itself 5 s to load, for a busy or
// sanitized build: only the wait they name may not fit.
INSTANTIATE_TEST_SUITE_P(
    Table, GrabWaitFor,
    ::testing::Values(
        WaitCase{"NothingWaitedFor", {}, 0, false, "-> late.bmp 400x300"},
        // The element is in the page from the start: only its being visible counts.
        WaitCase{"VisibleElement", {"--wait-for-element", "#late"}, 0, true, "-> late.bmp"},
        WaitCase{"ExpressionThrowsUntilTrue", {"--wait-for-script", "app.ready"}, 0, true, "-> late.bmp"},
        WaitCase{"PromiseAwaited",
                 {"--wait-for-script", "new Promise(done => setTimeout(() => done(window.app), 10))"},
                 0,
                 true,
                 "-> late.bmp"},
        WaitCase{"Delay", {"--delay", "2.5"}, 0, true, "-> late.bmp"},
        WaitCase{"ElementNeverVisible",
                 {"--max-wait", "5", "--wait-for-element", "#late > p"},
                 1,
                 false,
                 "No element matching \"#late > p\" was visible within the page's time"},
        WaitCase{"ExpressionNeverTrue",
                 {"--max-wait", "5", "--wait-for-script", "app.state.done"},
                 1,
                 false,
                 "\"app.state.done\" was not true within the page's time (it last threw TypeError"},
        WaitCase{"DelayLongerThanTheBound",
                 {"--max-wait", "5", "--delay", "30"},
                 1,
                 false,
                 "The delay of 30 s did not fit in the page's time"},
        WaitCase{"ExpressionThatDoesNotParse",
                 {"--wait-for-script", "app.ready ==="},
                 1,
                 false,
                 "The expression \"app.ready ===\" could not be run: SyntaxError"}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(GrabWaits, ASelectorOfAWaitOrTheElementThatDoesNotParseStopsTheRunFirst) {
    for (const char* option : {"--wait-for-element", "--element"}) {
        const ToolResult result = RunGrabTool({option, "div[", "-o", "x.png", server_.Url("/late")}, run_);
        EXPECT_EQ(result.ExitCode, 2) << result.Err;
        ASSERT_EQ(result.ErrLines.size(), 1u) << result.Err;
        EXPECT_TRUE(Contains(result.ErrLines[0], "the selector \"div[\" does not parse"))
            << result.ErrLines[0];
    }
    EXPECT_EQ(Files(dir_), Args{});
}

// At twice the resolution, so that CSS pixels and capture pixels differ.
TEST_F(GrabWaits, AnElementTallerThanTheViewIsTheSameRectangleOfTheWholeCapture) {
    const Args common{"--viewport", "640x480", "--scale", "2", "--keep-cookie-popups"};
    Args whole = common;
    whole.insert(whole.end(), {"-o", "whole.png", server_.Url("/tall")});
    Args element = common;
    element.insert(element.end(),
                   {"--element", "#tall", "--inset", "10", "-o", "element.png", server_.Url("/tall")});
    for (const Args& arguments : {whole, element}) {
        const ToolResult result = RunGrabTool(arguments, run_);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
    }
    const RasterImage page = ReadImageFile((dir_ / "whole.png").string());
    const RasterImage cut = ReadImageFile((dir_ / "element.png").string());
    // The border box is 406 x 1506 at (5, 300) and ends the page; 10 more on each side,
    // within the page, at 2 pixels per CSS pixel.
    ASSERT_EQ(page.Width(), 1280);
    ASSERT_EQ(page.Height(), 1806 * 2);
    const PixelRect expected{0, 290 * 2, 421 * 2, 1806 * 2};
    ASSERT_EQ(cut.Width(), expected.X2 - expected.X1);
    ASSERT_EQ(cut.Height(), expected.Y2 - expected.Y1);
    RasterImage fromWhole(cut.Width(), cut.Height());
    CopyRect(page, expected.X1, expected.Y1, cut.Width(), cut.Height(), fromWhole, 0, 0);
    for (int y = 0; y < cut.Height(); ++y) {
        ASSERT_EQ(std::memcmp(cut.Row(y), fromWhole.Row(y), cut.RowBytes()), 0) << "row " << y;
    }
    // The cut holds the border on the left, below the inset's margin of page.
    EXPECT_TRUE(Near(cut.Pixel(12, 10), Rgb{250, 250, 210})) << Describe(cut.Pixel(12, 10));
    EXPECT_TRUE(Near(cut.Pixel(12, 22), Rgb{0, 0, 0})) << Describe(cut.Pixel(12, 22));
}

TEST_F(GrabWaits, AnElementThatNeverMatchesFailsTheAddressAndWritesNothing) {
    const ToolResult result = RunGrabTool(
        {"--max-wait", "2", "--element", "#chart", "-o", "chart.png", server_.Url("/tall")}, run_);
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 1u) << result.Err;
    EXPECT_TRUE(Contains(result.ErrLines[0], "failed after")) << result.ErrLines[0];
    EXPECT_TRUE(Contains(result.ErrLines[0], ": no element matches #chart")) << result.ErrLines[0];
    EXPECT_EQ(Files(dir_), Args{});
}

TEST_F(GrabWaits, TheServersStatusIsOnTheLineAndFailsTheAddressWhenAsked) {
    std::ofstream(dir_ / "list.txt") << server_.Url("/page/Found") << "\n" << server_.Url("/missing") << "\n";
    fs::create_directories(dir_ / "plain");
    fs::create_directories(dir_ / "strict");
    const Args common{"--viewport", "400x300", "--format", "png", "--list", "list.txt"};
    Args plain = common;
    plain.insert(plain.end(), {"-o", "plain"});
    Args strict = common;
    strict.insert(strict.end(), {"--fail-on-http-error", "-o", "strict"});

    const ToolResult captured = RunGrabTool(plain, run_);
    EXPECT_EQ(captured.ExitCode, 0) << captured.Err;
    ASSERT_EQ(captured.ErrLines.size(), 2u) << captured.Err;
    EXPECT_TRUE(Contains(captured.ErrLines[0], ", HTTP 200")) << captured.ErrLines[0];
    EXPECT_TRUE(Contains(captured.ErrLines[1], ", HTTP 404")) << captured.ErrLines[1];
    EXPECT_EQ(Files(dir_ / "plain").size(), 2u);

    const ToolResult refused = RunGrabTool(strict, run_);
    EXPECT_EQ(refused.ExitCode, 1) << refused.Err;
    ASSERT_EQ(refused.ErrLines.size(), 2u) << refused.Err;
    EXPECT_TRUE(Contains(refused.ErrLines[0], ", HTTP 200")) << refused.ErrLines[0];
    EXPECT_EQ(refused.ErrLines[1].rfind(server_.Url("/missing") + " failed after ", 0), 0u)
        << refused.ErrLines[1];
    EXPECT_TRUE(Contains(refused.ErrLines[1], "The server answered HTTP 404 Not Found"))
        << refused.ErrLines[1];
    const Args kept = Files(dir_ / "strict");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(Contains(kept[0], "Found")) << kept[0];
}

// A page that never ends and never reaches its body: at --max-wait it is captured as
// it stands, through its root element.
TEST_F(GrabWaits, APageStillArrivingIsCapturedAsItStandsAndSaysSo) {
    const ToolResult result = RunGrabTool(
        {"--viewport", "400x300", "--max-wait", "3", "-o", "arriving.png", server_.Url("/arriving")}, run_);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 1u) << result.Err;
    EXPECT_TRUE(Contains(result.ErrLines[0], "-> arriving.png 400x300")) << result.ErrLines[0];
    EXPECT_TRUE(Contains(result.ErrLines[0], "HTTP 200 (captured while still loading")) << result.ErrLines[0];
    const RasterImage page = ReadImageFile((dir_ / "arriving.png").string());
    const auto& [r, g, b] = grabtest::ArrivingColour;
    EXPECT_TRUE(Near(page.Pixel(200, 150), Rgb{r, g, b})) << Describe(page.Pixel(200, 150));
}

// Relative links of either resolve against the current folder, where their style
// sheets are.
TEST_F(GrabWaits, ALocalFileAndStandardInput) {
    std::ofstream(dir_ / "local.css") << "html { background: rgb(0,160,0) }";
    std::ofstream(dir_ / "piped.css") << "html { background: rgb(200,0,200) }";
    std::ofstream(dir_ / "local.html")
        << "<!DOCTYPE html><title>Local</title><link rel=\"stylesheet\" href=\"local.css\"><p>on disk";
    run_.Input = "<!DOCTYPE html><title>Piped</title><link rel=\"stylesheet\" href=\"piped.css\"><p>piped";
    fs::create_directories(dir_ / "out");
    const ToolResult result =
        RunGrabTool({"--viewport", "400x300", "--format", "png", "-o", "out", "local.html", "-"}, run_);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 2u) << result.Err;
    EXPECT_EQ(result.ErrLines[0].rfind("file://" + (dir_ / "local.html").string() + " -> out/", 0), 0u)
        << result.ErrLines[0];
    EXPECT_EQ(result.ErrLines[1].rfind("- -> out/", 0), 0u) << result.ErrLines[1];
    for (const auto& [title, colour] : {std::pair{"Local", Green}, std::pair{"Piped", Magenta}}) {
        fs::path file;
        for (const std::string& name : Files(dir_ / "out")) {
            if (Contains(name, title)) {
                file = dir_ / "out" / name;
            }
        }
        ASSERT_FALSE(file.empty()) << title;
        const RasterImage page = ReadImageFile(file.string());
        EXPECT_TRUE(Near(page.Pixel(200, 250), colour)) << title << " " << Describe(page.Pixel(200, 250));
    }
}

}  // namespace
}  // namespace quoralt
