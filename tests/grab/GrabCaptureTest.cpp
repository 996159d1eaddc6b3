#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "capture/BitmapCopy.h"
#include "capture/HiddenBrowser.h"
#include "capture/MainLoopWait.h"
#include "capture/WebKitDocument.h"
#include "image/readers/ImageReaders.h"
#include "output/HeaderStamp.h"
#include "tests/grab/GrabPages.h"
#include "tests/grab/ToolRun.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using grabtest::GrabPages;
using grabtest::ProcessesWith;
using grabtest::Quoted;
using grabtest::RunGrabTool;
using grabtest::Shell;
using grabtest::ToolResult;
using grabtest::ToolRunOptions;

// Pages of a PDF by poppler, after qpdf found the file sound.
int PdfPages(const fs::path& pdf) {
    const auto [sound, check] = Shell("qpdf --check " + Quoted(pdf));
    EXPECT_TRUE(sound) << check;
    const auto [read, info] = Shell("pdfinfo " + Quoted(pdf));
    EXPECT_TRUE(read) << info;
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Index of the first row where the images differ, or -1.
int FirstDifferentRow(const RasterImage& a, const RasterImage& b, int bx = 0, int by = 0) {
    for (int y = 0; y < a.Height(); ++y) {
        if (std::memcmp(a.Row(y), b.Pixel(bx, by + y), a.RowBytes()) != 0) {
            return y;
        }
    }
    return -1;
}

// The title part of "QOR_yy-mm-dd_hh-nn-ss_TITLE.jpg" (or another extension); "?"
// for any other name.
std::string TitleOfAutomaticName(const std::string& name, const std::string& extension = ".jpg") {
    const std::string pattern = "QOR_00-00-00_00-00-00_";
    if (name.size() < pattern.size() + extension.size() ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
        return "?";
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool digit = pattern[i] == '0';
        if (digit ? std::isdigit(static_cast<unsigned char>(name[i])) == 0 : name[i] != pattern[i]) {
            return "?";
        }
    }
    return name.substr(pattern.size(), name.size() - pattern.size() - extension.size());
}

// The file in folder whose automatic name holds this title; empty when there is none.
fs::path FileWithTitle(const fs::path& folder, const std::string& title, const std::string& extension) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (TitleOfAutomaticName(entry.path().filename().string(), extension) == title) {
            return entry.path();
        }
    }
    return {};
}

class GrabTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quoralt-grab-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        run_.WorkingFolder = dir_.string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Bands(int width, int height) const {
        return server_.Url("/bands/" + std::to_string(width) + "x" + std::to_string(height));
    }

    // WebKit's own snapshot of the whole document, taken through the browser layer in
    // a view of the given size.
    static RasterImage WebKitSnapshot(const std::string& address, int viewWidth, int viewHeight) {
        HiddenBrowser hidden(viewWidth, viewHeight);
        WebBrowser& browser = hidden.Browser();
        bool complete = false;
        browser.signal_document_complete().connect([&](const std::string&) { complete = true; });
        browser.Navigate(address);
        EXPECT_TRUE(RunMainLoopUntil([&] { return complete; }, std::chrono::seconds(30)));
        const auto surface = browser.SnapshotFullDocument(std::chrono::seconds(30));
        RasterImage painted(surface->get_width() + 2, surface->get_height() + 2);
        PaintSnapshot(surface, 1.0, painted);
        RasterImage image(surface->get_width(), surface->get_height());
        CopyRect(painted, 2, 2, image.Width(), image.Height(), image, 0, 0);
        return image;
    }

    GrabPages server_;
    fs::path dir_;
    ToolRunOptions run_;
};

struct PageSize {
    int Width;
    int Height;
};

class GrabEqualsWebKit : public GrabTool, public ::testing::WithParamInterface<PageSize> {};

TEST_P(GrabEqualsWebKit, BmpIsTheFullDocumentSnapshotPixelForPixel) {
    const auto [width, height] = GetParam();
    const std::string address = Bands(width, height);
    const ToolResult result = RunGrabTool({"--viewport", "800x600", "-o", "page.bmp", address}, run_);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 1u) << result.Err;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    EXPECT_EQ(result.ErrLines[0].rfind(address + " -> page.bmp " + size + " ", 0), 0u) << result.ErrLines[0];

    const RasterImage grabbed = ReadImageFile((dir_ / "page.bmp").string());
    const RasterImage reference = WebKitSnapshot(address, 800, 600);
    ASSERT_EQ(reference.Width(), width);
    ASSERT_EQ(reference.Height(), height);
    ASSERT_EQ(grabbed.Width(), width);
    ASSERT_EQ(grabbed.Height(), height);
    EXPECT_EQ(FirstDifferentRow(grabbed, reference), -1);
}

INSTANTIATE_TEST_SUITE_P(Pages, GrabEqualsWebKit,
                         ::testing::Values(PageSize{800, 6000}, PageSize{800, 30000}, PageSize{2100, 2600}),
                         [](const auto& test) {
                             return std::to_string(test.param.Width) + "x" +
                                    std::to_string(test.param.Height);
                         });

class GrabFixedBoxes : public GrabTool, public ::testing::WithParamInterface<const char*> {};

// Each fixed and sticky box once, where WebKit's own whole-document drawing puts it.
TEST_P(GrabFixedBoxes, BmpIsTheFullDocumentSnapshotPixelForPixel) {
    const std::string kind = GetParam();
    const std::string address =
        server_.Url("/fixed/" + kind + (kind == "header" ? "/2100x2600" : "/800x3000"));
    const ToolResult result = RunGrabTool({"--viewport", "800x600", "-o", "page.bmp", address}, run_);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const RasterImage grabbed = ReadImageFile((dir_ / "page.bmp").string());
    const RasterImage reference = WebKitSnapshot(address, 800, 600);
    ASSERT_EQ(grabbed.Width(), reference.Width());
    ASSERT_EQ(grabbed.Height(), reference.Height());
    EXPECT_EQ(FirstDifferentRow(grabbed, reference), -1);
}

INSTANTIATE_TEST_SUITE_P(Boxes, GrabFixedBoxes,
                         ::testing::Values("header", "ribbon", "sidebar", "bottom", "sticky", "twocolumns",
                                           "transformed"));

TEST_F(GrabTool, ScaleTwoGivesTwiceThePixelsWithTextDrawnAtThatScale) {
    const std::string address = Bands(800, 1500);
    for (const char* scale : {"1", "2"}) {
        const ToolResult result = RunGrabTool(
            {"--viewport", "800x600", "--scale", scale, "-o", std::string("scale") + scale + ".bmp", address},
            run_);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
    }
    const RasterImage single = ReadImageFile((dir_ / "scale1.bmp").string());
    const RasterImage twice = ReadImageFile((dir_ / "scale2.bmp").string());
    ASSERT_EQ(single.Width(), 800);
    ASSERT_EQ(single.Height(), 1500);
    ASSERT_EQ(twice.Width(), 1600);
    ASSERT_EQ(twice.Height(), 3000);
    // Each band in its place, at twice the offsets.
    for (int band = 0; band < 3; ++band) {
        unsigned char colour[3];
        grabtest::BandColour(band, colour);
        EXPECT_EQ(std::memcmp(twice.Pixel(1590, (band * grabtest::BandHeight + 300) * 2), colour, 3), 0);
    }
    // The text is drawn at the higher resolution, not enlarged: in an enlarged
    // picture every pair of neighbouring columns would be equal.
    unsigned char background[3];
    grabtest::BandColour(0, background);
    int textColumns = 0;
    int pairsThatDiffer = 0;
    for (int x = 0; x + 1 < 400; x += 2) {
        bool ink = false;
        bool differ = false;
        for (int y = 0; y < 40; ++y) {
            ink = ink || std::memcmp(twice.Pixel(x, y), background, 3) != 0;
            differ = differ || std::memcmp(twice.Pixel(x, y), twice.Pixel(x + 1, y), 3) != 0;
        }
        textColumns += ink ? 1 : 0;
        pairsThatDiffer += differ ? 1 : 0;
    }
    EXPECT_GT(textColumns, 20);
    EXPECT_GT(pairsThatDiffer, textColumns / 2);

    // In a PDF of the capture's size the page keeps its size in points and holds the
    // twice as many pixels.
    const ToolResult pdf = RunGrabTool(
        {"--viewport", "800x600", "--scale", "2", "--format", "pdf", "-o", "scale2.pdf", address}, run_);
    ASSERT_EQ(pdf.ExitCode, 0) << pdf.Err;
    ASSERT_EQ(PdfPages(dir_ / "scale2.pdf"), 1);
    const auto [read, info] = Shell("pdfinfo " + Quoted(dir_ / "scale2.pdf"));
    EXPECT_NE(info.find("Page size:       800 x 1500 pts"), std::string::npos) << info;
    const auto [listed, images] = Shell("pdfimages -list " + Quoted(dir_ / "scale2.pdf"));
    EXPECT_NE(images.find(" 1600  3000 "), std::string::npos) << images;
}

TEST_F(GrabTool, PageOfSixtyThousandPixelsIsCapturedWhole) {
    // Beyond what WebKit's own full-document snapshot can take, so it is taken screen
    // by screen, with composited layers turned on for it; the next page, in one
    // snapshot again, is still exactly the engine's.
    const int width = 640;
    const int height = 60000;
    fs::create_directories(dir_ / "shots");
    const ToolResult result = RunGrabTool(
        {"--viewport", "640x480", "--format", "bmp", "-o", "shots", Bands(width, height), Bands(width, 2000)},
        run_);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const fs::path tall = FileWithTitle(dir_ / "shots", "Bands 640x60000", ".bmp");
    const fs::path next = FileWithTitle(dir_ / "shots", "Bands 640x2000", ".bmp");
    ASSERT_FALSE(tall.empty() || next.empty()) << result.Err;
    EXPECT_EQ(FirstDifferentRow(ReadImageFile(next.string()), WebKitSnapshot(Bands(width, 2000), 640, 480)),
              -1);
    const RasterImage image = ReadImageFile(tall.string());
    ASSERT_EQ(image.Width(), width);
    ASSERT_EQ(image.Height(), height);
    int wrong = 0;
    for (int band = 0; band * grabtest::BandHeight < height && wrong < 5; ++band) {
        unsigned char colour[3];
        grabtest::BandColour(band, colour);
        const int top = band * grabtest::BandHeight;
        // Below the text: both edges, the middle and the band's last row.
        for (const auto& [x, y] : {std::pair{1, top + 200}, std::pair{320, top + 300},
                                   std::pair{638, top + 400}, std::pair{500, top + 499}}) {
            if (std::memcmp(image.Pixel(x, y), colour, 3) != 0) {
                ++wrong;
                ADD_FAILURE() << "band " << band << " wrong at (" << x << ", " << y << ")";
            }
        }
    }
    // The last band's text is in its place too.
    int dark = 0;
    for (int y = height - grabtest::BandHeight; y < height - grabtest::BandHeight + 20; ++y) {
        for (int x = 0; x < 200; ++x) {
            dark += image.Pixel(x, y)[1] < 30 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 50);
}

TEST_F(GrabTool, APageBeyondTheCeilingGivesItsTopAndSaysWhereItWasCut) {
    // One snapshot's page (cut, so taken in tiles to the ceiling), a page for tiles
    // cut both ways, and a page under the ceiling, which is left whole.
    struct Case {
        int Width, Height;
        Args Ceiling;
        int KeptWidth, KeptHeight;
        std::string Remark;  // empty: the line names no cut
    };
    const Case cases[] = {
        {640, 20000, {"--max-height", "5000"}, 640, 5000, "(cut at 5,000 of 20,000 px (--max-height))"},
        {640,
         60000,
         {"--max-height", "5000", "--max-width", "300"},
         300,
         5000,
         "(cut at 5,000 of 60,000 px, 300 of 640 px wide (--max-height))"},
        {640, 2000, {"--max-height", "5000"}, 640, 2000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        const fs::path png = dir_ / ("cut-" + std::to_string(c.Height) + ".png");
        Args args{"--viewport", "640x480", "-o", png.string(), Bands(c.Width, c.Height)};
        args.insert(args.begin(), c.Ceiling.begin(), c.Ceiling.end());
        const ToolResult result = RunGrabTool(args, run_);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        ASSERT_EQ(result.ErrLines.size(), 1u) << result.Err;
        const std::string& line = result.ErrLines[0];
        if (c.Remark.empty()) {
            EXPECT_EQ(line.find("cut at"), std::string::npos) << line;
        } else {
            EXPECT_NE(line.find(c.Remark), std::string::npos) << line;
        }
        const RasterImage image = ReadImageFile(png.string());
        ASSERT_EQ(image.Width(), c.KeptWidth);
        ASSERT_EQ(image.Height(), c.KeptHeight);
        // Every band kept has its colour, the last row included: the page's top, not a squeeze.
        for (int band = 0; band * grabtest::BandHeight < c.KeptHeight; ++band) {
            unsigned char colour[3];
            grabtest::BandColour(band, colour);
            const int last = std::min((band + 1) * grabtest::BandHeight, c.KeptHeight) - 1;
            for (const auto& [x, y] :
                 {std::pair{1, band * grabtest::BandHeight + 200}, std::pair{c.KeptWidth - 2, last}}) {
                ASSERT_EQ(std::memcmp(image.Pixel(x, y), colour, 3), 0) << "band " << band << " at " << y;
            }
        }
    }
}

// Put in the head of a page, before anything of ours could run after it: every answer
// a capture tool might ask the page's own world for is a lie.
constexpr char LyingScript[] = R"(<script>
const huge = 900000000;
for (const name of ['scrollHeight', 'scrollWidth', 'clientHeight', 'clientWidth'])
  Object.defineProperty(Element.prototype, name, {get() { return huge; }});
Element.prototype.getBoundingClientRect = () => new DOMRect(0, 0, huge, huge);
Element.prototype.getClientRects = () => [new DOMRect(0, 0, huge, huge)];
window.scrollTo = window.scroll = window.scrollBy = () => {};
Element.prototype.scrollTo = Element.prototype.scrollIntoView = () => {};
Object.defineProperty(window, 'devicePixelRatio', {get() { return 7; }});
Object.defineProperty(window, 'innerHeight', {get() { return 1; }});
window.IntersectionObserver = function () { throw new Error('no observers here'); };
window.requestAnimationFrame = () => 0;
addEventListener('scroll', () => {});
</script>)";

TEST_F(GrabTool, APageThatRedefinesWhatCaptureMeasuresWithIsCapturedAsIfItDidNot) {
    // One snapshot's page and one drawn in tiles, each with a fixed header to pin.
    for (const int height : {3400, 36000}) {
        SCOPED_TRACE(height);
        const std::string page = grabtest::WithFixedBox(grabtest::BandsPage(640, height), "header");
        std::string lying = page;
        lying.insert(lying.find("<title>"), LyingScript);
        const std::string size = std::to_string(height);
        server_.AddPage("/honest/" + size, page);
        server_.AddPage("/lying/" + size, lying);
        RasterImage shots[2];
        for (const int i : {0, 1}) {
            const std::string name = (i == 0 ? "honest-" : "lying-") + size + ".bmp";
            const ToolResult result = RunGrabTool(
                {"--viewport", "640x480", "-o", name, server_.Url((i == 0 ? "/honest/" : "/lying/") + size)},
                run_);
            ASSERT_EQ(result.ExitCode, 0) << result.Err;
            shots[i] = ReadImageFile((dir_ / name).string());
        }
        ASSERT_EQ(shots[0].Width(), 640);
        ASSERT_EQ(shots[0].Height(), height);
        ASSERT_EQ(shots[1].Width(), shots[0].Width());
        ASSERT_EQ(shots[1].Height(), shots[0].Height());
        EXPECT_EQ(FirstDifferentRow(shots[1], shots[0]), -1);
    }
}

TEST_F(GrabTool, APdfOfAPageTallerThanASheetIsASuccessThatNamesItsSheets) {
    // 640 px wide on A4 at the width fit: a sheet holds about 905 px of the page.
    const std::string address = Bands(640, 8000);
    const ToolResult result = RunGrabTool(
        {"--viewport", "640x480", "--paper", "a4", "--paper-split", "-o", "long.pdf", address}, run_);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const int sheets = PdfPages(dir_ / "long.pdf");  // qpdf --check passes, or -1
    ASSERT_GT(sheets, 1);
    const std::string expected = " -> long.pdf, pages 1-" + std::to_string(sheets);
    EXPECT_NE(result.Err.find(expected), std::string::npos) << expected << "\n" << result.Err;
}

TEST_F(GrabTool, SelectionAndHeaderAsTheMainWindowsSave) {
    const std::string address = Bands(800, 6000);
    // Corners in reverse order and beyond the page: ordered and clamped.
    const ToolResult result =
        RunGrabTool({"--viewport", "800x600", "--selection", "900,5000,100,50", "--header", "Grabbed",
                     "--font", "DejaVu Sans", "-o", "part.bmp", address},
                    run_);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const RasterImage grabbed = ReadImageFile((dir_ / "part.bmp").string());
    const int strip = HeaderLineHeight(
        "Grabbed", HeaderFont{"DejaVu Sans", 12, RgbColour(0, 0, 0), RgbColour(255, 255, 255)});
    ASSERT_GT(strip, 0);
    ASSERT_EQ(grabbed.Width(), 700);
    ASSERT_EQ(grabbed.Height(), 4950 + strip);
    // The strip is white with black text; below it, exactly the selected part of the page.
    EXPECT_EQ(grabbed.Pixel(699, 0)[0], 255);
    RasterImage page(700, 4950);
    CopyRect(grabbed, 0, strip, 700, 4950, page, 0, 0);
    EXPECT_EQ(FirstDifferentRow(page, WebKitSnapshot(address, 800, 600), 100, 50), -1);
}

// The address's line tells the size of the file written, after the selection, with the
// page's own size beside it; a selection wholly outside the page writes nothing.
TEST_F(GrabTool, TheLineTellsTheSizeWrittenAndASelectionOffThePageIsRefused) {
    const std::string address = Bands(640, 1000);
    const ToolResult part =
        RunGrabTool({"--viewport", "640x480", "--selection", "0,0,600,200", "-o", "part.png", address}, run_);
    ASSERT_EQ(part.ExitCode, 0) << part.Err;
    EXPECT_NE(part.Err.find(" -> part.png 600x200 "), std::string::npos) << part.Err;
    EXPECT_NE(part.Err.find("page 640x1000"), std::string::npos) << part.Err;
    EXPECT_EQ(ReadImageFile((dir_ / "part.png").string()).Width(), 600);

    const ToolResult off = RunGrabTool(
        {"--viewport", "640x480", "--selection", "2000,2000,3000,3000", "-o", "off.png", address}, run_);
    EXPECT_EQ(off.ExitCode, 1) << off.Err;
    EXPECT_NE(off.Err.find("--selection 2000,2000,3000,3000 lies outside the page of 640x1000 pixels"),
              std::string::npos)
        << off.Err;
    EXPECT_FALSE(fs::exists(dir_ / "off.png"));
}

TEST_F(GrabTool, CookiesAndUserAgentOpenPagesThatNeedThem) {
    {
        std::ofstream cookies(dir_ / "cookies.txt");
        cookies << "# Netscape HTTP Cookie File\n"
                   "other.example\tTRUE\t/\tFALSE\t0\tmember\tyes\n"
                   "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tmember\tyes\n";
    }
    // The members' page needs the cookie, the other page the user agent; without
    // them both are short "Sign in" pages filling the 640x480 view.
    struct Case {
        Args Options;
        std::string Title;
        int Height;
    };
    for (const Case& c : std::vector<Case>{
             {{"--cookies", "cookies.txt", "--user-agent", grabtest::KnownAgent},
              "Bands 640x1500",
              grabtest::MembersHeight},
             {{}, "Sign in", 480},
         }) {
        SCOPED_TRACE(c.Title);
        const fs::path shots = dir_ / "shots";
        fs::remove_all(shots);
        fs::create_directories(shots);
        Args arguments{"--viewport", "640x480", "--format", "bmp", "-o", "shots"};
        arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
        arguments.push_back(server_.Url(grabtest::MembersPath));
        arguments.push_back(server_.Url(grabtest::AgentPath));
        const ToolResult result = RunGrabTool(arguments, run_);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        int pages = 0;
        for (const auto& entry : fs::directory_iterator(shots)) {
            ++pages;
            EXPECT_NE(entry.path().filename().string().find(c.Title), std::string::npos) << entry.path();
            EXPECT_EQ(ReadImageFile(entry.path().string()).Height(), c.Height) << entry.path();
        }
        EXPECT_EQ(pages, 2);
    }
}

TEST_F(GrabTool, ABadCookiesFileStopsBeforeAnythingIsLoaded) {
    {
        std::ofstream cookies(dir_ / "cookies.txt");
        cookies << "127.0.0.1 FALSE / FALSE 0 member yes\n";
    }
    const ToolResult result =
        RunGrabTool({"--cookies", "cookies.txt", "-o", "page.bmp", server_.Url(grabtest::MembersPath)}, run_);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_NE(result.Err.find("cookies.txt: line 1: 7 fields"), std::string::npos) << result.Err;
    EXPECT_FALSE(fs::exists(dir_ / "page.bmp"));
}

// The phases of a line, "[load 0.21 s, consent 0.00 s, ...]" at its end, as name and seconds.
std::vector<std::pair<std::string, double>> LinePhases(const std::string& line) {
    std::vector<std::pair<std::string, double>> phases;
    const std::size_t open = line.rfind(" [");
    if (open == std::string::npos || !line.ends_with(" s]")) {
        return phases;
    }
    std::string rest = line.substr(open + 2, line.size() - open - 3) + ",";
    for (std::size_t comma = rest.find(" s,"); comma != std::string::npos; comma = rest.find(" s,")) {
        const std::string part = rest.substr(0, comma);
        const std::size_t space = part.rfind(' ');
        phases.emplace_back(part.substr(0, space), std::atof(part.c_str() + space + 1));
        rest = rest.substr(std::min(rest.size(), comma + 4));
    }
    return phases;
}

// --timings: the line ends with the phases, which add up to its time; the report's
// record has them as an object that Python's JSON parser reads and that adds up too.
TEST_F(GrabTool, TimingsNameEachPhaseAndAddUpToTheAddressTime) {
    const std::string address = Bands(800, 3000);
    const ToolResult result = RunGrabTool(
        {"--viewport", "800x600", "--timings", "--report", "run.jsonl", "-o", "page.png", address}, run_);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 1u) << result.Err;
    const std::string& line = result.ErrLines[0];
    const auto phases = LinePhases(line);
    std::vector<std::string> names;
    double sum = 0;
    for (const auto& [name, seconds] : phases) {
        names.push_back(name);
        EXPECT_GE(seconds, 0) << line;
        sum += seconds;
    }
    for (const char* expected : {"load", "consent", "preload", "drawing", "saving"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected << " in " << line;
    }
    const std::size_t total = line.find(" 800x3000 ");
    ASSERT_NE(total, std::string::npos) << line;
    const double seconds = std::atof(line.c_str() + total + 10);
    ASSERT_GT(seconds, 0) << line;
    // Each phase is rounded to the hundredth on the line.
    EXPECT_NEAR(sum, seconds, std::max(0.05 * seconds, 0.005 * static_cast<double>(phases.size()))) << line;

    const auto [read, checked] = Shell(
        "python3 -c 'import json,sys; r=json.loads(open(sys.argv[1]).readline()); t=r[\"timings\"]; "
        "print(\"load\" in t and \"drawing\" in t and abs(sum(t.values()) - r[\"seconds\"]) <= "
        "0.05 * r[\"seconds\"])' " +
        Quoted(dir_ / "run.jsonl"));
    ASSERT_TRUE(read) << checked;
    EXPECT_EQ(checked, "True\n");

    // Without the option neither says anything of phases.
    const ToolResult plain =
        RunGrabTool({"--viewport", "800x600", "--report", "plain.jsonl", "-o", "plain.png", address}, run_);
    ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
    EXPECT_TRUE(LinePhases(plain.Err).empty()) << plain.Err;
    std::ifstream record(dir_ / "plain.jsonl");
    const std::string json((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
    EXPECT_EQ(json.find("timings"), std::string::npos) << json;
}

// PNG through a list: automatic names end in .png and netpbm's decoder reads exactly
// the page WebKit shows.
TEST_F(GrabTool, PngFromAListHoldsExactlyThePage) {
    const std::string address = Bands(800, 3000);
    fs::create_directories(dir_ / "shots");
    {
        std::ofstream list(dir_ / "list.txt");
        list << address << "\n";
    }
    const ToolResult result = RunGrabTool(
        {"--viewport", "800x600", "--format", "png", "-o", "shots", "--list", (dir_ / "list.txt").string()},
        run_);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::vector<fs::path> files(fs::directory_iterator(dir_ / "shots"), fs::directory_iterator());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".png");
    const fs::path decoded = dir_ / "decoded.ppm";
    const auto [sound, text] = Shell("pngtopnm " + Quoted(files[0]) + " > " + Quoted(decoded));
    ASSERT_TRUE(sound) << text;
    const RasterImage grabbed = ReadImageFile(decoded.string());
    ASSERT_EQ(grabbed.Height(), 3000);
    EXPECT_EQ(FirstDifferentRow(grabbed, WebKitSnapshot(address, 800, 600)), -1);
}

// The same page as PNG, as lossless WebP and as lossy WebP: dwebp reads both WebP files,
// and the lossless one equals the PNG pixel for pixel.
TEST_F(GrabTool, ALosslessWebpEqualsThePngOfTheSameCapture) {
    const std::string address = Bands(800, 3000);
    const std::vector<Args> runs = {{"-o", "page.png"},
                                    {"--lossless", "-o", "exact.webp"},
                                    {"--quality", "60", "--format", "webp", "-o", "lossy"}};
    for (Args arguments : runs) {
        arguments.insert(arguments.begin(), {"--viewport", "800x600"});
        arguments.push_back(address);
        const ToolResult result = RunGrabTool(arguments, run_);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
    }
    const auto decoded = [&](const std::string& command, const std::string& name) {
        const auto [sound, text] = Shell(command + " > " + Quoted(dir_ / name));
        EXPECT_TRUE(sound) << command << ": " << text;
        return ReadImageFile((dir_ / name).string());
    };
    const RasterImage png = decoded("pngtopnm " + Quoted(dir_ / "page.png"), "png.ppm");
    const RasterImage exact =
        decoded("dwebp -quiet -ppm " + Quoted(dir_ / "exact.webp") + " -o -", "exact.ppm");
    const RasterImage lossy = decoded("dwebp -quiet -ppm " + Quoted(dir_ / "lossy") + " -o -", "lossy.ppm");
    ASSERT_EQ(png.Height(), 3000);
    EXPECT_TRUE(exact == png);
    EXPECT_EQ(lossy.Width(), 800);
    ASSERT_EQ(lossy.Height(), 3000);
    // Lossy, but the same picture: a swapped channel or a flipped page would be far off.
    long long difference = 0;
    for (int y = 0; y < png.Height(); ++y) {
        for (std::size_t i = 0; i < png.RowBytes(); ++i) {
            difference += std::abs(png.Row(y)[i] - lossy.Row(y)[i]);
        }
    }
    EXPECT_LT(difference / (static_cast<long long>(png.RowBytes()) * png.Height()), 4);
}

// The limit holds for the picture as saved: a page that fits by itself, but not with
// its header line, fails before a file is made, and the message points to PNG.
TEST_F(GrabTool, AWebpOverItsLimitWithTheHeaderFailsAndLeavesNoFile) {
    const ToolResult result = RunGrabTool(
        {"--viewport", "640x480", "--header", "[url]", "-o", "tall.webp", Bands(640, 16380)}, run_);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("A WebP file can be at most 16,383 pixels high or wide; this page is 16,3"),
              std::string::npos)
        << result.Err;
    EXPECT_NE(result.Err.find("Save it as PNG"), std::string::npos) << result.Err;
    const std::vector<fs::path> left{fs::directory_iterator(dir_), fs::directory_iterator()};
    EXPECT_TRUE(left.empty()) << left.front();
}

// A page this large has its process ended once it is drawn, so the page's pictures,
// the drawing and its copy are not all held at once. The drawing still comes out
// whole, the title was read in time, and the next address loads in a fresh process.
TEST_F(GrabTool, LargePagesLetGoOfTheirProcessAndTheNextAddressStillLoads) {
    const std::vector<int> heights{14000, 13500};
    fs::create_directories(dir_ / "shots");
    std::vector<std::string> arguments{"--viewport", "1280x600", "--format", "png", "-o", "shots"};
    for (const int height : heights) {
        arguments.push_back(Bands(1280, height));
    }
    const ToolResult result = RunGrabTool(arguments, run_);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    for (const int height : heights) {
        const std::string title = "Bands 1280x" + std::to_string(height);
        const fs::path named = FileWithTitle(dir_ / "shots", title, ".png");
        ASSERT_FALSE(named.empty()) << title << "\n" << result.Err;
        const fs::path decoded = dir_ / "decoded.ppm";
        const auto [sound, text] = Shell("pngtopnm " + Quoted(named) + " > " + Quoted(decoded));
        ASSERT_TRUE(sound) << text;
        const RasterImage grabbed = ReadImageFile(decoded.string());
        ASSERT_EQ(grabbed.Height(), height);
        EXPECT_EQ(FirstDifferentRow(grabbed, WebKitSnapshot(Bands(1280, height), 1280, 600)), -1) << title;
    }
}

TEST_F(GrabTool, AutomaticNamesInTheFolderAndExitZero) {
    fs::create_directories(dir_ / "shots");
    const ToolResult result = RunGrabTool(
        {"--viewport", "640x480", "-o", "shots", server_.Url("/page/a:b"), server_.Url("/page/c")}, run_);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 2u) << result.Err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "shots")) {
        names.push_back(entry.path().filename().string());
        const fs::path decoded = dir_ / "decoded.ppm";
        const auto [sound, text] = Shell("djpeg -outfile " + Quoted(decoded) + " " + Quoted(entry.path()));
        EXPECT_TRUE(sound) << text;
        std::ifstream ppm(decoded, std::ios::binary);
        std::string header(11, '\0');
        ppm.read(header.data(), 11);
        EXPECT_EQ(header, "P6\n640 480\n");
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.substr(a.size() - 6) < b.substr(b.size() - 6);
    });
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(TitleOfAutomaticName(names[0]), "a_b") << names[0];
    EXPECT_EQ(TitleOfAutomaticName(names[1]), "c") << names[1];
    EXPECT_NE(result.ErrLines[0].find(" -> shots/" + names[0] + " 640x480 "), std::string::npos)
        << result.ErrLines[0];
}

TEST_F(GrabTool, ListWithFailuresGivesAPageForEveryLoadedAddressInBoundedTime) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(grabtest::ClosedPort()) + "/";
    const std::string blocked = "http://127.0.0.1:9/";  // a port WebKit refuses
    Args addresses;
    Args loaded;
    for (int i = 1; i <= 20; ++i) {
        std::string address;
        switch (i) {
            case 3:
                address = closed;
                break;
            case 6:
                address = server_.Url("/stream");
                break;
            case 8:
                address = blocked;
                break;
            case 10:
                address = server_.Url("/silent");
                break;
            case 12:
                address = "about:blank";
                break;
            case 14:
                address = "";
                break;
            case 15:
                address = server_.Url("/stream");
                break;
            case 17:
                address = server_.Url("/missing");
                break;  // a 404 page still loads
            default:
                address = server_.Url("/page/p" + std::to_string(i));
                break;
        }
        addresses.push_back(address);
        if (i != 3 && i != 8 && i != 10 && i != 12 && i != 14) {
            loaded.push_back(address);
        }
    }
    std::ofstream list(dir_ / "list.txt", std::ios::binary);
    for (const std::string& address : addresses) {
        list << address << "\r\n";
    }
    list.close();

    const ToolResult result = RunGrabTool(
        {"--viewport", "640x480", "--max-wait", "3", "--list", "list.txt", "-o", "all.pdf"}, run_);
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    // The empty line names no address: it is skipped without a line.
    std::erase(addresses, std::string());
    ASSERT_EQ(result.ErrLines.size(), addresses.size()) << result.Err;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const std::string& line = result.ErrLines[i];
        const bool wasLoaded = std::find(loaded.begin(), loaded.end(), addresses[i]) != loaded.end();
        const std::string expected = addresses[i] + (wasLoaded ? " -> all.pdf, page " : " failed after ");
        EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << "progress shown on a pipe";
    }
    EXPECT_NE(result.ErrLines[5].find("(captured while still loading after 3 s)"), std::string::npos)
        << result.ErrLines[5];
    EXPECT_NE(result.ErrLines[2].find("Connection refused"), std::string::npos) << result.ErrLines[2];
    EXPECT_NE(result.ErrLines[9].find("No answer within 3 s"), std::string::npos) << result.ErrLines[9];
    EXPECT_EQ(PdfPages(dir_ / "all.pdf"), static_cast<int>(loaded.size()));
    // Three addresses wait out their 3 seconds; everything else is quick. A hang guard, not a speed test.
    EXPECT_LT(result.Seconds, 60.0);
}

TEST_F(GrabTool, AListMayOpenFilesOnlyWhenTheUserAllowsIt) {
    const fs::path page = dir_ / "local.html";
    std::ofstream(page) << "<!DOCTYPE html><title>Local</title><p>on this machine</p>";
    const std::string fileLine = "file://" + page.string();
    const std::string good = server_.Url("/page/good");
    std::ofstream(dir_ / "list.txt") << fileLine << "\n" << page.string() << "\n" << good << "\n";

    const ToolResult refused =
        RunGrabTool({"--viewport", "640x480", "--list", "list.txt", "-o", "refused.pdf"}, run_);
    EXPECT_EQ(refused.ExitCode, 1) << refused.Err;
    ASSERT_EQ(refused.ErrLines.size(), 3u) << refused.Err;
    for (std::size_t i : {0u, 1u}) {
        EXPECT_NE(refused.ErrLines[i].find("file addresses in a list need --allow-file-urls"),
                  std::string::npos)
            << refused.ErrLines[i];
    }
    EXPECT_EQ(refused.ErrLines[2].rfind(good + " -> refused.pdf, page 1", 0), 0u) << refused.ErrLines[2];
    EXPECT_EQ(PdfPages(dir_ / "refused.pdf"), 1);

    const ToolResult allowed = RunGrabTool(
        {"--viewport", "640x480", "--allow-file-urls", "--list", "list.txt", "-o", "allowed.pdf"}, run_);
    EXPECT_EQ(allowed.ExitCode, 0) << allowed.Err;
    EXPECT_EQ(PdfPages(dir_ / "allowed.pdf"), 3);
    // An address given on the command line is the user's own word.
    const ToolResult argument = RunGrabTool({"--viewport", "640x480", "-o", "one.png", fileLine}, run_);
    EXPECT_EQ(argument.ExitCode, 0) << argument.Err;
}

TEST_F(GrabTool, HostileListEndsFastWithAPageForEveryGoodAddressAndALineForEveryBadOne) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(grabtest::ClosedPort()) + "/";
    const std::string longLine = server_.Url("/page/long#") + std::string(200 * 1024, 'q');
    struct Line {
        std::string Text;
        std::string Shown;   // how the report line starts
        std::string Result;  // what follows the address on it
    };
    const std::vector<Line> lines{
        {server_.Url("/page/first"), server_.Url("/page/first"), " -> all.pdf, page 1"},
        {"\xff\xfe\x80\x01zz", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\\x01zz",
         " failed after 0.00 s: Not an address: the line is not UTF-8 text"},
        {"javascript:alert(1)", "javascript:alert(1)",
         " failed after 0.00 s: Not a web address: script addresses (javascript:) are not loaded"},
        {"::::", "::::", " failed after "},
        {"http://", "http://", " failed after "},
        {longLine, longLine.substr(0, 200) + "\xe2\x80\xa6", " -> all.pdf, page 2"},
        {closed, closed, " failed after "},
        {"http://127.0.0.1:9/", "http://127.0.0.1:9/", " failed after "},
        {server_.Url("/page/last"), server_.Url("/page/last"), " -> all.pdf, page 3"},
    };
    std::ofstream list(dir_ / "list.txt", std::ios::binary);
    for (const Line& line : lines) {
        list << line.Text << "\r\n";
        if (line.Text == "http://127.0.0.1:9/") {
            list << "\r\n   \r\n";  // blank lines name no address: skipped without a line
        }
    }
    list.close();

    const ToolResult result = RunGrabTool(
        {"--viewport", "640x480", "--max-wait", "20", "--list", "list.txt", "-o", "all.pdf"}, run_);
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), lines.size()) << result.Err.substr(0, 2000);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = result.ErrLines[i];
        EXPECT_EQ(line.rfind(lines[i].Shown + lines[i].Result, 0), 0u) << line.substr(0, 300);
        EXPECT_LT(line.size(), 400u);
    }
    EXPECT_EQ(PdfPages(dir_ / "all.pdf"), 3);
    // No bad line waits out its 20 s. A hang guard, not a speed test.
    EXPECT_LT(result.Seconds, 40.0);
}

TEST_F(GrabTool, APageThatFreezesFailsAtItsBoundAndTheNextPageIsCaptured) {
    const std::string frozen = server_.Url("/frozen");
    const std::string after = server_.Url("/page/after");
    const ToolResult result =
        RunGrabTool({"--viewport", "640x480", "--max-wait", "4", "-o", "pages.pdf", frozen, after}, run_);
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 2u) << result.Err;
    EXPECT_EQ(result.ErrLines[0].rfind(frozen + " failed after ", 0), 0u) << result.ErrLines[0];
    EXPECT_EQ(result.ErrLines[1].rfind(after + " -> pages.pdf, page 1", 0), 0u) << result.ErrLines[1];
    EXPECT_EQ(PdfPages(dir_ / "pages.pdf"), 1);
    // The frozen page may take its 4 s and the grace; a hang guard, not a speed test.
    EXPECT_LT(result.Seconds, 60.0);
}

// The address's own time, from its line "ADDRESS failed after 1.23 s: ...".
double FailedAfter(const std::string& line) {
    const std::size_t at = line.find(" failed after ");
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + 14);
}

// A script that never yields, in the load or just after it: each later step would wait
// out a bound of its own. The address ends within its --max-wait and 2 s, with the
// plain message, and the next address is captured.
TEST_F(GrabTool, APageWhoseScriptNeverYieldsEndsWithinItsMaxWait) {
    for (const char* path : {"/busy", "/frozen"}) {
        SCOPED_TRACE(path);
        const std::string stuck = server_.Url(path);
        const std::string after = server_.Url("/page/after");
        const ToolResult result =
            RunGrabTool({"--viewport", "640x480", "--max-wait", "4", "-o", "pages.pdf", stuck, after}, run_);
        EXPECT_EQ(result.ExitCode, 1) << result.Err;
        ASSERT_EQ(result.ErrLines.size(), 2u) << result.Err;
        const std::string& line = result.ErrLines[0];
        EXPECT_EQ(line.rfind(stuck + " failed after ", 0), 0u) << line;
        EXPECT_NE(line.find(": The page did not answer in time (script)"), std::string::npos) << line;
        EXPECT_GT(FailedAfter(line), 0) << line;
        EXPECT_LE(FailedAfter(line), 6.0) << line;
        EXPECT_EQ(result.ErrLines[1].rfind(after + " -> ", 0), 0u) << result.ErrLines[1];
    }
}

TEST_F(GrabTool, InterruptAbandonsTheCurrentAddressAndKeepsTheDocument) {
    std::ofstream(dir_ / "list.txt") << server_.Url("/page/one") << "\n"
                                     << server_.Url("/stream") << "\n"
                                     << server_.Url("/page/three") << "\n";
    // Ctrl+C at a terminal: the whole process group gets it, while the endless page loads.
    run_.OwnProcessGroup = true;
    run_.OnErrLine = [](int pid, const std::string& line) {
        if (line.find("/page/one") != std::string::npos) {
            ::usleep(1000000);  // well into the 3 seconds of the next address
            ::kill(-pid, SIGINT);
        }
    };
    const ToolResult result = RunGrabTool(
        {"--max-wait", "3", "--viewport", "640x480", "--list", "list.txt", "-o", "doc.pdf"}, run_);
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 3u) << result.Err;
    EXPECT_NE(result.ErrLines[0].find("/page/one -> doc.pdf, page 1"), std::string::npos)
        << result.ErrLines[0];
    EXPECT_NE(result.ErrLines[1].find("/stream failed after"), std::string::npos) << result.ErrLines[1];
    EXPECT_NE(result.ErrLines[1].find("Stopped"), std::string::npos) << result.ErrLines[1];
    EXPECT_NE(result.ErrLines[2].find("stopped"), std::string::npos) << result.ErrLines[2];
    EXPECT_EQ(PdfPages(dir_ / "doc.pdf"), 1);
}

TEST_F(GrabTool, DownloadTimeOutTakesAnEndlessPageAsItStands) {
    const ToolResult result = RunGrabTool(
        {"--viewport", "640x480", "--timeout", "1", "-o", "endless.jpg", server_.Url("/stream")}, run_);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 1u) << result.Err;
    EXPECT_NE(result.ErrLines[0].find("-> endless.jpg 640x480"), std::string::npos) << result.ErrLines[0];
    EXPECT_NE(result.ErrLines[0].find("(captured 1 s after its first transfer completed)"), std::string::npos)
        << result.ErrLines[0];
    EXPECT_TRUE(fs::exists(dir_ / "endless.jpg"));
}

TEST_F(GrabTool, DocumentWithoutAPageIsNotLeftBehind) {
    const ToolResult result = RunGrabTool({"-o", "none.pdf", "about:blank"}, run_);
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 2u) << result.Err;
    EXPECT_EQ(result.ErrLines[0].rfind("about:blank failed after ", 0), 0u) << result.ErrLines[0];
    EXPECT_FALSE(fs::exists(dir_ / "none.pdf"));
}

TEST_F(GrabTool, PagesThatAskOrDownloadDoNotStallTheRun) {
    const ToolResult result = RunGrabTool({"--viewport", "640x480", "--max-wait", "60", "-o", ".",
                                           server_.Url("/dialogs"), server_.Url("/download")},
                                          run_);
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 2u) << result.Err;
    // Questions are answered "no" at once, also while the page is scrolled for the capture.
    EXPECT_NE(result.ErrLines[0].find("_no.jpg 640x3000 "), std::string::npos) << result.ErrLines[0];
    EXPECT_NE(result.ErrLines[1].find("failed after"), std::string::npos) << result.ErrLines[1];
    EXPECT_NE(result.ErrLines[1].find("(application/zip)"), std::string::npos) << result.ErrLines[1];
    EXPECT_LT(result.Seconds, 30.0);  // far below the 60 s a stalled page would take
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        files += entry.path().extension() == ".jpg" ? 1 : 0;
    }
    EXPECT_EQ(files, 1);
}

// The page's process is killed while the run waits on the page (its script); that
// address fails saying so, at once, and the next one is captured in a fresh process.
TEST_F(GrabTool, APageWhoseProcessEndsFailsSayingSoAndTheNextIsCaptured) {
    const std::string tag = std::to_string(::getpid()) + "-killed-" +
                            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    run_.Environment = {{"QUORALT_GRAB_TEST_TAG", tag}};
    std::thread killer([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool asked = false;
        while (std::chrono::steady_clock::now() < end) {
            if (!asked && server_.Served("/page/slow")) {
                asked = true;
                ::sleep(2);  // loaded by now, and inside the script's wait
            }
            for (int pid : asked ? ProcessesWith("QUORALT_GRAB_TEST_TAG=" + tag) : std::vector<int>{}) {
                std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
                std::string name;
                std::getline(comm, name);
                if (name.rfind("WebKitWebProc", 0) == 0) {
                    ::kill(pid, SIGKILL);
                    return;
                }
            }
            ::usleep(50000);
        }
    });
    const std::string slow = server_.Url("/page/slow");
    const std::string next = server_.Url("/page/next");
    const ToolResult result = RunGrabTool(
        {"--viewport", "640x480", "--script",
         "if (location.pathname.endsWith('/slow')) await new Promise(done => setTimeout(done, 20000));", "-o",
         "pages.pdf", slow, next},
        run_);
    killer.join();
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    ASSERT_EQ(result.ErrLines.size(), 2u) << result.Err;
    EXPECT_EQ(result.ErrLines[0].rfind(slow + " failed after ", 0), 0u) << result.ErrLines[0];
    EXPECT_NE(result.ErrLines[0].find(": The page's process ended"), std::string::npos) << result.ErrLines[0];
    EXPECT_EQ(result.ErrLines[1].rfind(next + " -> pages.pdf, page 1", 0), 0u) << result.ErrLines[1];
    EXPECT_EQ(PdfPages(dir_ / "pages.pdf"), 1);
    EXPECT_LT(result.Seconds, 18.0);  // not the script's 20 s: a hang guard, not a speed test
}

TEST_F(GrabTool, WithoutADisplayItBringsItsOwnAndStopsIt) {
    const std::string tag = "QUORALT_GRAB_TEST_TAG=" + std::to_string(::getpid()) + "-" +
                            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    run_.Environment = {{"DISPLAY", std::nullopt},
                        {"WAYLAND_DISPLAY", std::nullopt},
                        {"QUORALT_GRAB_TEST_TAG", tag.substr(tag.find('=') + 1)}};
    const ToolResult result =
        RunGrabTool({"--viewport", "640x480", "-o", "p.gif", server_.Url("/page/gif")}, run_);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    const auto [decoded, text] =
        Shell("gif2rgb -1 -o " + Quoted(dir_ / "p.rgb") + " " + Quoted(dir_ / "p.gif"));
    EXPECT_TRUE(decoded) << text;
    std::error_code error;
    EXPECT_EQ(fs::file_size(dir_ / "p.rgb", error), 640u * 480u * 3u);
    // Neither the virtual display nor any helper outlives the tool.
    std::vector<int> left = ProcessesWith(tag);
    for (int wait = 0; !left.empty() && wait < 50; ++wait) {
        ::usleep(100000);
        left = ProcessesWith(tag);
    }
    EXPECT_TRUE(left.empty());
}

}  // namespace
}  // namespace quoralt
