// quoralt-grab with several --viewport sizes: each address at each size, as a user runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "image/readers/ImageReaders.h"
#include "tests/grab/ColourProbes.h"
#include "tests/grab/GrabPages.h"
#include "tests/grab/ToolRun.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using grabtest::Quoted;
using grabtest::Rgb;
using grabtest::RunGrabTool;
using grabtest::Shell;
using grabtest::ToolResult;

constexpr Rgb Wide{0, 0, 255};
constexpr Rgb Narrow{255, 0, 0};
constexpr Rgb White{255, 255, 255};

// A block 1000 px wide and blue, but 200 px wide and red in a view up to 600 px wide.
const char* const MediaPage = R"HTML(<!DOCTYPE html>
<html><head><title>Media</title><style>
html, body { margin: 0; background: #fff; }
#block { width: 1000px; height: 300px; background: rgb(0, 0, 255); }
@media (max-width: 600px) { #block { width: 200px; background: rgb(255, 0, 0); } }
</style></head><body><div id="block"></div></body></html>)HTML";

class GrabViewports : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quoralt-grab-viewports-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        run_.WorkingFolder = dir_.string();
        pages_.AddPage("/media", MediaPage);
        pages_.AddPage("/other", MediaPage);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // One field of each report record, in the report's order ("-" for null).
    std::vector<std::string> ReportField(const std::string& report, const std::string& field) {
        const auto [read, text] = Shell(
            "python3 -c 'import json, sys\n"
            "for line in open(sys.argv[1], encoding=\"utf-8\"):\n"
            "    v = json.loads(line)[sys.argv[2]]\n"
            "    print(\"-\" if v is None else v)' " +
            Quoted((dir_ / report).string()) + " " + field);
        EXPECT_TRUE(read) << text;
        std::vector<std::string> values;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            values.push_back(line);
        }
        return values;
    }

    std::vector<std::string> Files(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_ / folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    grabtest::ToolRunOptions run_;
    grabtest::GrabPages pages_;
};

// The page at a phone's width and a desktop's: two files of those widths, named by
// their sizes, each laid out as the media query says.
TEST_F(GrabViewports, EachSizeHasItsOwnFileLaidOutForIt) {
    const ToolResult result = RunGrabTool({"--viewport", "375x800", "--viewport", "1280x800", "--report",
                                           "run.jsonl", "-o", "page.png", pages_.Url("/media")},
                                          run_);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_FALSE(fs::exists(dir_ / "page.png"));
    ASSERT_EQ(result.ErrLines.size(), 2u) << result.Err;
    EXPECT_NE(result.ErrLines[0].find(" at 375x800 -> page_375x800.png 375x800 "), std::string::npos)
        << result.ErrLines[0];
    EXPECT_NE(result.ErrLines[1].find(" at 1280x800 -> page_1280x800.png 1280x800 "), std::string::npos)
        << result.ErrLines[1];

    const struct {
        const char* File;
        int Width;
        Rgb Block;     // at (100, 100)
        Rgb BesideIt;  // at (300, 100): the wide block reaches there, the narrow one not
    } sizes[] = {{"page_375x800.png", 375, Narrow, White}, {"page_1280x800.png", 1280, Wide, Wide}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.File);
        const auto [identified, dimensions] =
            Shell("identify -format '%w %h' " + Quoted((dir_ / size.File).string()));
        ASSERT_TRUE(identified) << dimensions;
        EXPECT_EQ(dimensions, std::to_string(size.Width) + " 800");
        const RasterImage picture = ReadImageFile((dir_ / size.File).string());
        EXPECT_TRUE(grabtest::Near(picture.Pixel(100, 100), size.Block))
            << grabtest::Describe(picture.Pixel(100, 100));
        EXPECT_TRUE(grabtest::Near(picture.Pixel(300, 100), size.BesideIt))
            << grabtest::Describe(picture.Pixel(300, 100));
        EXPECT_TRUE(grabtest::Near(picture.Pixel(100, 400), White));
    }
    EXPECT_EQ(ReportField("run.jsonl", "viewport"), (Args{"375x800", "1280x800"}));
    EXPECT_EQ(ReportField("run.jsonl", "file"), (Args{"page_375x800.png", "page_1280x800.png"}));
    EXPECT_EQ(ReportField("run.jsonl", "page_width"), (Args{"375", "1280"}));
}

// Into a PDF, each size is a page: address 1 at each size, then address 2, whatever
// order two workers end in.
TEST_F(GrabViewports, APdfHasAPagePerAddressAndSize) {
    const ToolResult result =
        RunGrabTool({"--viewport", "desktop", "--viewport", "375x800", "--jobs", "2", "--report", "run.jsonl",
                     "-o", "all.pdf", pages_.Url("/media"), pages_.Url("/other")},
                    run_);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const auto [read, info] = Shell("pdfinfo -f 1 -l 4 " + Quoted((dir_ / "all.pdf").string()) +
                                    " | grep -E '^(Pages|Page +[0-9]+ size):'");
    ASSERT_TRUE(read) << info;
    EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
    for (const auto& [page, width] : {std::pair{1, 1280}, {2, 375}, {3, 1280}, {4, 375}}) {
        const std::string line =
            "Page    " + std::to_string(page) + " size:  " + std::to_string(width) + " x 800";
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    }
    EXPECT_EQ(ReportField("run.jsonl", "n"), (Args{"1", "1", "2", "2"}));
    EXPECT_EQ(ReportField("run.jsonl", "viewport"), (Args{"1280x800", "375x800", "1280x800", "375x800"}));
    EXPECT_EQ(ReportField("run.jsonl", "pdf_page"), (Args{"1", "2", "3", "4"}));
}

// Files of a folder: [viewport] where --name puts it, a suffix where it does not, and
// one size keeps the names a run without --viewport gives.
TEST_F(GrabViewports, NamesTellTheSizesApart) {
    const struct {
        const char* Folder;
        Args Sizes;
        const char* Name;
        std::vector<std::string> Files;
    } cases[] = {
        // One worker, narrowing its view from the tablet's width to the phone's.
        {"placed",
         {"--viewport", "tablet", "--viewport", "phone", "--jobs", "1"},
         "[viewport]-[n]",
         {"390x844-1.png", "390x844-2.png", "820x1180-1.png", "820x1180-2.png"}},
        {"suffixed",
         {"--viewport", "phone", "--viewport", "tablet", "--jobs", "2"},
         "[n]",
         {"1_390x844.png", "1_820x1180.png", "2_390x844.png", "2_820x1180.png"}},
        {"one", {"--viewport", "phone", "--jobs", "2"}, "[n]", {"1.png", "2.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder);
        Args arguments = c.Sizes;
        arguments.insert(arguments.end(), {"--format", "png", "--output-dir", c.Folder, "--name", c.Name,
                                           pages_.Url("/media"), pages_.Url("/other")});
        const ToolResult result = RunGrabTool(arguments, run_);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_EQ(Files(c.Folder), c.Files);
        // Only a run of several sizes names the size in its lines.
        EXPECT_EQ(result.Err.find(" at 390x844 -> ") != std::string::npos, c.Sizes.size() > 4) << result.Err;
        // At the phone's width the block fits the view; at the tablet's it is 1000 px wide.
        for (const std::string& file : c.Files) {
            const auto [identified, width] =
                Shell("identify -format '%w' " + Quoted((dir_ / c.Folder / file).string()));
            EXPECT_EQ(width, file.find("820x1180") != std::string::npos ? "1000" : "390") << file;
        }
    }
}

// --compare-with: each size's file against the earlier file of its own name, so a
// change only the narrow layout shows is found at that size alone.
TEST_F(GrabViewports, EachSizeIsComparedWithItsOwnEarlierFile) {
    const Args common{"--viewport", "375x800", "--viewport", "1280x800", "--format", "png", "--name", "[n]"};
    Args first = common;
    first.insert(first.end(), {"--output-dir", "before", pages_.Url("/media")});
    ASSERT_EQ(RunGrabTool(first, run_).ExitCode, 0);
    std::string narrowGreen = MediaPage;
    const std::string narrowRule = "width: 200px; background: rgb(255, 0, 0);";
    narrowGreen.replace(narrowGreen.find(narrowRule), narrowRule.size(),
                        "width: 200px; background: rgb(0, 160, 0);");
    pages_.AddPage("/media", narrowGreen);
    Args again = common;
    again.insert(again.end(), {"--output-dir", "after", "--compare-with", "before", "--report", "run.jsonl",
                               pages_.Url("/media")});
    const ToolResult result = RunGrabTool(again, run_);
    EXPECT_EQ(result.ExitCode, 3) << result.Err;
    EXPECT_EQ(ReportField("run.jsonl", "viewport"), (Args{"375x800", "1280x800"}));
    // The 200 x 300 block changed colour at 375 px; at 1280 px nothing changed.
    EXPECT_EQ(ReportField("run.jsonl", "changed_pixels"), (Args{"60000", "0"}));
    EXPECT_EQ(ReportField("run.jsonl", "diff"), (Args{"after/1_375x800.diff.png", "-"}));
    EXPECT_EQ(Files("after"), (Args{"1_1280x800.png", "1_375x800.diff.png", "1_375x800.png"}));
}

// A crawl takes each page at each size and counts pages, not captures, against
// --max-pages; a page left out for what it is (the same page as another) is left out
// at every size without loading it again.
TEST_F(GrabViewports, ACrawlTakesEachPageAtEachSize) {
    pages_.AddPage("/site/",
                   "<!DOCTYPE html><title>Start</title><a href=\"/page/x\">x</a> "
                   "<a href=\"/redirect/x\">x again</a> <a href=\"/page/y\">y</a>");
    const ToolResult result =
        RunGrabTool({"--viewport", "phone", "--viewport", "800x600", "--crawl-scope", "host", "--max-pages",
                     "3", "--report", "run.jsonl", "-o", "site.pdf", "--crawl", pages_.Url("/site/")},
                    run_);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_NE(result.Err.find("--max-pages 3"), std::string::npos) << result.Err;
    EXPECT_EQ(ReportField("run.jsonl", "n"), (Args{"1", "1", "2", "2", "3", "3"}));
    EXPECT_EQ(ReportField("run.jsonl", "viewport"),
              (Args{"390x844", "800x600", "390x844", "800x600", "390x844", "800x600"}));
    EXPECT_EQ(ReportField("run.jsonl", "status"),
              (Args{"captured", "captured", "captured", "captured", "skipped", "skipped"}));
    EXPECT_EQ(ReportField("run.jsonl", "depth"), (Args{"0", "0", "1", "1", "1", "1"}));
    const std::vector<std::string> messages = ReportField("run.jsonl", "message");
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[4].rfind("Left out: the same page as 2", 0), 0u) << messages[4];
    EXPECT_EQ(messages[5], messages[4]);
    EXPECT_EQ(ReportField("run.jsonl", "pdf_page"), (Args{"1", "2", "3", "4", "-", "-"}));
    const auto [read, pages] = Shell("pdfinfo " + Quoted((dir_ / "site.pdf").string()) + " | grep '^Pages:'");
    EXPECT_EQ(pages, "Pages:           4\n");
}

}  // namespace
}  // namespace quoralt
