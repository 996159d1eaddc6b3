// What the user changes on a page before it is captured: hidden and removed elements,
// CSS, clicks, a script, stopped animations and the colour and motion preferences,
// each judged by the colours of the capture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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
constexpr Rgb Red{220, 0, 0};
constexpr Rgb Blue{0, 0, 200};
constexpr Rgb Green{0, 160, 0};
constexpr Rgb Magenta{200, 0, 200};
constexpr Rgb Grey{128, 128, 128};
constexpr Rgb Light{200, 200, 200};
constexpr Rgb Dark{30, 30, 30};
constexpr Rgb Navy{0, 0, 128};

// Rows of 100 pixels, one per effect; the last is the one removed, with a marker below it.
constexpr int RowHeight = 100;
constexpr int PageWidth = 400;
constexpr int Rows = 13;

// The fixture: each row shows one change. The rows to hide and remove insist with
// !important, as banners do. Animations and transitions are ten minutes long, so
// without the change a capture shows them near their start.
const char* const ChangesPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Changes</title><style>
html, body { margin: 0; background: rgb(255,255,255); }
body > div { width: 400px; height: 100px; position: relative; }
#hide { background: rgb(220,0,0); visibility: visible !important; }
#styled { background: rgb(0,0,200); }
#guarded { background: rgb(0,0,200) !important; }
#show-more { position: absolute; right: 0; top: 0; width: 80px; height: 30px; }
#scripted { background: rgb(255,255,255); }
#forwards { background: rgb(220,0,0); animation: turn-green 600s forwards; }
#endless { background: rgb(128,128,128); animation: flash 600s infinite; }
#moving { background: rgb(220,0,0); transition: background-color 600s; }
#moving.on { background: rgb(0,160,0); }
#delayed { animation: turn-green 1s 600s both; }
#scheme, #motion { background: rgb(200,200,200); }
#remove { background: rgb(220,0,0); display: block !important; }
#marker { background: rgb(0,0,200); }
@keyframes turn-green { from { background: rgb(220,0,0); } to { background: rgb(0,160,0); } }
@keyframes flash { from { background: rgb(220,0,0); } to { background: rgb(255,255,0); } }
@media (prefers-color-scheme: dark) { #scheme { background: rgb(30,30,30); } }
@media (prefers-reduced-motion: reduce) { #motion { background: rgb(0,0,128); } }
</style></head><body>
<div id="hide"></div>
<div id="styled"></div>
<div id="guarded"></div>
<div id="more"><button id="show-more">Show more</button></div>
<div id="scripted"></div>
<div id="forwards"></div>
<div id="endless"></div>
<div id="moving"></div>
<div id="delayed"></div>
<div id="scheme"></div>
<div id="motion"></div>
<div id="remove"></div>
<div id="marker"></div>
<script>
document.getElementById('show-more').addEventListener('click', async () => {
  const answer = await fetch('/changes/more');
  document.getElementById('more').insertAdjacentHTML('beforeend', await answer.text());
});
addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(
    () => document.getElementById('moving').classList.add('on'))));
</script>
</body></html>)HTML";

// What "Show more" fetches; the server takes a moment to answer it.
const char* const MoreContent =
    "<div style=\"position:absolute;left:0;top:0;width:300px;height:100px;background:rgb(0,160,0)\"></div>";

// Returns a promise, and paints its row only later. The colour tells whether what the
// click fetched was already there when the script started.
const char* const ChangesScript = R"JS(const clicked = document.querySelector('#more > div') !== null;
return new Promise(done => setTimeout(() => {
  document.getElementById('scripted').style.background = clicked ? 'rgb(0,160,0)' : 'rgb(255,140,0)';
  done();
}, 1000));
)JS";

// Ties with the page's rule for #styled, and meets the page's !important on #guarded.
const char* const ChangesStyle = "#styled, #guarded { background: rgb(200,0,200); }\n";

using grabtest::Describe;
using grabtest::Near;

class GrabPageChanges : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quoralt-changes-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        run_.WorkingFolder = dir_.string();
        server_.AddPage("/changes", ChangesPage);
        server_.AddPage("/changes/more", MoreContent, std::chrono::milliseconds(300));
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    grabtest::GrabPages server_;
    fs::path dir_;
    grabtest::ToolRunOptions run_;
};

// Each row's colour in a plain capture and in one with every change: a row that stays
// put shows the change did not move it.
struct RowProbe {
    const char* What;
    int Row;
    Rgb Plain;
    Rgb Changed;
};

const RowProbe RowProbes[] = {
    {"--hide-elements hides, its space kept", 0, Red, White},
    {"--style wins where it ties with the page", 1, Blue, Magenta},
    {"--style does not beat the page's !important", 2, Blue, Blue},
    {"--click-element: the fetched content is there", 3, White, Green},
    {"--script ran after the click had settled, its promise awaited", 4, White, Green},
    {"--disable-animations: a kept end state", 5, Red, Green},
    {"--disable-animations: an endless animation ends", 6, Red, Grey},
    {"--disable-animations: a transition is over", 7, Red, Green},
    {"--disable-animations: no delay", 8, Red, Green},
    {"--dark-mode: prefers-color-scheme: dark", 9, Light, Dark},
    {"--disable-animations: prefers-reduced-motion: reduce", 10, Light, Navy},
    {"--remove-elements takes the row out; the marker moves up", 11, Red, Blue},
};

TEST_F(GrabPageChanges, EveryChangeShowsInTheCaptureAndNothingElseMoves) {
    std::ofstream(dir_ / "changes.css") << ChangesStyle;
    std::ofstream(dir_ / "changes.js") << ChangesScript;
    const std::string address = server_.Url("/changes");
    // Without the preload, so that only the click's own wait brings in what it fetches.
    const Args common{"--viewport", std::to_string(PageWidth) + "x300", "--no-preload", "--format", "bmp"};
    Args plain = common;
    plain.insert(plain.end(), {"-o", "plain.bmp", address});
    Args changed = common;
    changed.insert(
        changed.end(),
        {"--hide-elements", "#hide", "--hide-elements", ".matches-nothing", "--remove-elements", "#remove",
         "--style", "changes.css", "--click-element", ".matches-nothing", "--click-element", "#show-more",
         "--script", "changes.js", "--disable-animations", "--dark-mode", "-o", "changed.bmp", address});
    for (const Args& arguments : {plain, changed}) {
        const ToolResult result = RunGrabTool(arguments, run_);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
    }
    const RasterImage before = ReadImageFile((dir_ / "plain.bmp").string());
    const RasterImage after = ReadImageFile((dir_ / "changed.bmp").string());
    ASSERT_EQ(before.Width(), PageWidth);
    ASSERT_EQ(after.Width(), PageWidth);
    EXPECT_EQ(before.Height(), Rows * RowHeight);
    EXPECT_EQ(after.Height(), (Rows - 1) * RowHeight);
    for (const RowProbe& probe : RowProbes) {
        SCOPED_TRACE(probe.What);
        // Left of the button; the middle of the row.
        const int y = probe.Row * RowHeight + RowHeight / 2;
        EXPECT_TRUE(Near(before.Pixel(50, y), probe.Plain)) << Describe(before.Pixel(50, y));
        EXPECT_TRUE(Near(after.Pixel(50, y), probe.Changed)) << Describe(after.Pixel(50, y));
    }
}

// Clicks that a plain element.click() in the page's hands would get wrong.
struct ClickCase {
    const char* Name;
    const char* Body;  // with an element #target whose click sets the title to "clicked"
};

void PrintTo(const ClickCase& clickCase, std::ostream* out) { *out << clickCase.Name; }

class GrabClicks : public GrabPageChanges, public ::testing::WithParamInterface<ClickCase> {};

// The script runs after the click has had its effect, on the page the click led to.
TEST_P(GrabClicks, TakeEffectBeforeTheScript) {
    server_.AddPage("/changes/click", std::string("<!DOCTYPE html><title>Waiting</title>") + GetParam().Body);
    const ToolResult result =
        RunGrabTool({"--viewport", "400x300", "--format", "bmp", "--click-element", "#target", "--script",
                     "document.body.style.background = "
                     "['clicked', 'landed'].includes(document.title) ? 'rgb(0,0,128)' : 'rgb(255,140,0)'",
                     "-o", "clicked.bmp", server_.Url("/changes/click")},
                    run_);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const RasterImage image = ReadImageFile((dir_ / "clicked.bmp").string());
    EXPECT_TRUE(Near(image.Pixel(300, 250), Navy)) << Describe(image.Pixel(300, 250));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GrabClicks,
    ::testing::Values(
        ClickCase{"LinkToAnotherPage", "<a id=\"target\" href=\"/page/landed\">Away</a>"},
        ClickCase{"SvgElementWithoutClickMethod",
                  "<svg width=\"60\" height=\"60\"><rect id=\"target\" width=\"60\" height=\"60\" "
                  "onclick=\"document.title = 'clicked'\"/></svg>"},
        ClickCase{"PageThatLocksFetch",
                  "<script>const pageFetch = window.fetch; Object.defineProperty(window, 'fetch', "
                  "{get: () => pageFetch, set: () => { throw new TypeError('fetch is locked'); }});</script>"
                  "<button id=\"target\" onclick=\"document.title = 'clicked'\">Go</button>"}),
    [](const auto& test) { return std::string(test.param.Name); });

// One run over a list: each page fails or passes by what the script does there, and
// the run goes on.
TEST_F(GrabPageChanges, AScriptThatFailsFailsItsPageNamingTheScriptsError) {
    struct Case {
        const char* Title;
        const char* Report;  // what follows the address on its line
    };
    const Case cases[] = {
        {"fine", " -> pages.pdf, page 1 "},
        {"throws", ": The script failed: TypeError: no such widget"},
        {"rejects", ": The script failed: RangeError: out of range"},
        // Either its time runs out, or WebKit finds first that nothing can settle its promise.
        {"hangs", ": The script did not end"},
    };
    const std::string script =
        "switch (document.title) {\n"
        "  case 'throws': throw new TypeError('no such widget');\n"
        "  case 'rejects': return Promise.reject(new RangeError('out of range'));\n"
        "  case 'hangs': return new Promise(() => {});\n"
        "}\n";
    Args arguments{"--viewport", "400x300", "--max-wait", "3", "--script", script, "-o", "pages.pdf"};
    for (const Case& c : cases) {
        arguments.push_back(server_.Url(std::string("/page/") + c.Title));
    }
    const ToolResult result = RunGrabTool(arguments, run_);
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), std::size(cases)) << result.Err;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string& line = result.ErrLines[i];
        EXPECT_EQ(line.rfind(server_.Url(std::string("/page/") + cases[i].Title), 0), 0u) << line;
        EXPECT_NE(line.find(cases[i].Report), std::string::npos) << line;
    }
    EXPECT_TRUE(fs::exists(dir_ / "pages.pdf"));
}

// A selector the browser cannot parse ends the run before any page is loaded.
struct BadSelectorCase {
    const char* Name;
    Args Arguments;
    const char* Selector;
};

void PrintTo(const BadSelectorCase& badCase, std::ostream* out) { *out << badCase.Name; }

class GrabRefusesSelector : public GrabPageChanges, public ::testing::WithParamInterface<BadSelectorCase> {};

TEST_P(GrabRefusesSelector, WithExitTwoBeforeAnyCapture) {
    Args arguments = GetParam().Arguments;
    arguments.insert(arguments.end(), {"-o", "never.png", server_.Url("/changes")});
    const ToolResult result = RunGrabTool(arguments, run_);
    EXPECT_EQ(result.ExitCode, 2) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 1u) << result.Err;
    EXPECT_EQ(result.ErrLines[0], std::string("quoralt-grab: the selector \"") + GetParam().Selector +
                                      "\" does not parse (see --help)");
    EXPECT_EQ(Files(), Args{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, GrabRefusesSelector,
    ::testing::Values(
        BadSelectorCase{"UnclosedAttribute", {"--hide-elements", "div["}, "div["},
        // Parses as a selector, but in a style sheet its comment would swallow the rules after it.
        BadSelectorCase{"RunawayComment", {"--hide-elements", "#hide", "--remove-elements", "p /*"}, "p /*"},
        BadSelectorCase{"TrailingComma", {"--remove-elements", "#remove", "--click-element", "a,"}, "a,"}),
    [](const auto& test) { return std::string(test.param.Name); });

// What is kept out of the picture by default, and the flag that lets it in: a frame
// from a path EasyList blocks (/ads/300.), and a pop-up in the markup of
// vanilla-cookieconsent 3, which autoconsent's rules answer with its reject button.
struct DefaultPreparation {
    const char* Name;
    const char* Flag;
    const char* Body;
    int ProbeY;  // a row of the thing kept out, in the 400 x 300 capture
};

const DefaultPreparation DefaultPreparations[] = {
    {"AdFrame", "--no-block-ads",
     "<iframe src=\"/ads/300.html\" style=\"display:block;border:0;width:400px;height:100px\"></iframe>", 50},
    {"CookiePopup", "--keep-cookie-popups",
     "<div id=\"cc-main\"><div class=\"cm-wrapper\" style=\"position:fixed;left:0;right:0;bottom:0;"
     "height:100px;background:rgb(220,0,0)\"><button class=\"cm__btn\" data-role=\"all\">Accept all"
     "</button><button class=\"cm__btn\" data-role=\"necessary\" "
     "onclick=\"document.getElementById('cc-main').remove()\">Reject all</button></div></div>",
     250},
};

class GrabDefaultPreparation : public GrabPageChanges,
                               public ::testing::WithParamInterface<DefaultPreparation> {};

TEST_P(GrabDefaultPreparation, KeepsItOutUnlessTheUserLetsItIn) {
    const DefaultPreparation& which = GetParam();
    server_.AddPage("/ads/300.html", "<body style=\"margin:0;background:rgb(220,0,0)\"></body>");
    server_.AddPage("/page", std::string("<!DOCTYPE html><title>Page</title><body style=\"margin:0\">") +
                                 which.Body + "</body>");
    for (const bool letIn : {false, true}) {
        SCOPED_TRACE(letIn ? which.Flag : "by default");
        Args arguments{"--viewport", "400x300", "--no-preload", "-o", "page.bmp"};
        if (letIn) {
            arguments.push_back(which.Flag);
        }
        arguments.push_back(server_.Url("/page"));
        const ToolResult result = RunGrabTool(arguments, run_);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        const RasterImage image = ReadImageFile((dir_ / "page.bmp").string());
        const unsigned char* probe = image.Pixel(200, which.ProbeY);
        EXPECT_EQ(Near(probe, Red), letIn) << Describe(probe);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GrabDefaultPreparation, ::testing::ValuesIn(DefaultPreparations),
                         [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace quoralt

namespace quoralt {
namespace {

// A page that paints no background of its own: an opaque red box and a half-covering
// blue one on nothing.
const char* const BareBoxesPage = R"HTML(<!DOCTYPE html>
<html><head><title>Bare</title><style>
html, body { margin: 0; }
#red { margin: 50px; width: 200px; height: 100px; background: rgb(220,0,0); }
#blue { width: 200px; height: 100px; background: rgba(0,0,255,0.5); }
</style></head><body><div id="red"></div><div id="blue"></div></body></html>)HTML";

// A PNG decoded by netpbm, independent of our reader: its colours as written and its
// alpha channel (255 everywhere for a file without one).
struct DecodedPng {
    RasterImage Colours;
    std::vector<unsigned char> Alpha;
    bool HasAlpha = false;
    unsigned char AlphaAt(int x, int y) const {
        return Alpha[static_cast<std::size_t>(y * Colours.Width() + x)];
    }
};

DecodedPng DecodePng(const fs::path& png) {
    DecodedPng decoded;
    std::ifstream file(png, std::ios::binary);
    std::vector<char> head(26);
    file.read(head.data(), 26);
    decoded.HasAlpha = head[25] == 6;  // the header's colour type: RGB with alpha
    const fs::path ppm = png.string() + ".ppm";
    EXPECT_EQ(std::system(("pngtopnm '" + png.string() + "' > '" + ppm.string() + "'").c_str()), 0);
    decoded.Colours = ReadImageFile(ppm.string());
    decoded.Alpha.assign(static_cast<std::size_t>(decoded.Colours.Width()) * decoded.Colours.Height(), 255);
    if (!decoded.HasAlpha) {
        return decoded;
    }
    const fs::path pgm = png.string() + ".pgm";
    EXPECT_EQ(std::system(("pngtopnm -alpha '" + png.string() + "' > '" + pgm.string() + "'").c_str()), 0);
    std::ifstream in(pgm, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    in.read(reinterpret_cast<char*>(decoded.Alpha.data()),
            static_cast<std::streamsize>(decoded.Alpha.size()));
    EXPECT_TRUE(in && magic == "P5" && width == decoded.Colours.Width() && height == decoded.Colours.Height())
        << pgm;
    return decoded;
}

TEST_F(GrabPageChanges, WithoutTheDefaultBackgroundAPngShowsWhatThePageLeavesUnpainted) {
    server_.AddPage("/bare", BareBoxesPage);
    const Args common{"--viewport", "400x300", "--no-default-background"};
    const auto grab = [&](Args extra) {
        Args arguments = common;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back(server_.Url("/bare"));
        const ToolResult result = RunGrabTool(arguments, run_);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
    };
    grab({"-o", "clear.png"});
    grab({"--header", "Stamp", "--selection", "0,0,300,200", "-o", "stamped.png"});
    grab({"-o", "clear.bmp"});
    grab({"--style", "html { background: rgb(0,160,0) }", "-o", "painted.png"});

    const DecodedPng clear = DecodePng(dir_ / "clear.png");
    ASSERT_TRUE(clear.HasAlpha);
    EXPECT_EQ(clear.AlphaAt(10, 10), 0) << "nothing painted";
    EXPECT_EQ(clear.AlphaAt(350, 280), 0);
    EXPECT_EQ(clear.AlphaAt(100, 100), 255) << "the red box";
    EXPECT_TRUE(Near(clear.Colours.Pixel(100, 100), Red)) << Describe(clear.Colours.Pixel(100, 100));
    EXPECT_NEAR(clear.AlphaAt(100, 250), 128, 2) << "the half-covering box";
    EXPECT_TRUE(Near(clear.Colours.Pixel(100, 250), Rgb{0, 0, 255}))
        << Describe(clear.Colours.Pixel(100, 250));

    // The header line above the cut is opaque; the page below keeps its alpha.
    const DecodedPng stamped = DecodePng(dir_ / "stamped.png");
    ASSERT_TRUE(stamped.HasAlpha);
    ASSERT_EQ(stamped.Colours.Width(), 300);
    const int headerRows = stamped.Colours.Height() - 200;
    ASSERT_GT(headerRows, 0);
    EXPECT_EQ(stamped.AlphaAt(290, 0), 255);
    EXPECT_EQ(stamped.AlphaAt(290, headerRows - 1), 255);
    EXPECT_EQ(stamped.AlphaAt(10, headerRows + 10), 0);
    EXPECT_EQ(stamped.AlphaAt(100, headerRows + 100), 255);

    // Other formats stay on white.
    const RasterImage bmp = ReadImageFile((dir_ / "clear.bmp").string());
    EXPECT_TRUE(Near(bmp.Pixel(10, 10), White)) << Describe(bmp.Pixel(10, 10));
    EXPECT_TRUE(Near(bmp.Pixel(100, 250), Rgb{127, 127, 255})) << Describe(bmp.Pixel(100, 250));

    // A page that paints its background everywhere needs no alpha.
    const DecodedPng painted = DecodePng(dir_ / "painted.png");
    EXPECT_FALSE(painted.HasAlpha);
    EXPECT_TRUE(Near(painted.Colours.Pixel(10, 10), Green)) << Describe(painted.Colours.Pixel(10, 10));
}

}  // namespace
}  // namespace quoralt
