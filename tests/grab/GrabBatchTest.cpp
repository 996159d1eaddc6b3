// Runs of many addresses: several workers, the report, retries, shards and stopping.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "image/readers/ImageReaders.h"
#include "tests/grab/GrabPages.h"
#include "tests/grab/ToolRun.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using grabtest::GrabPages;
using grabtest::Quoted;
using grabtest::RunGrabTool;
using grabtest::Shell;
using grabtest::ToolResult;
using grabtest::ToolRunOptions;

// One report line as Python's own JSON parser reads it, the fields a test looks at.
struct ReportLine {
    int Number = 0;
    std::string Address, FinalAddress, Status, Error, File, Pdf;
    int HttpStatus = 0, Attempts = 0, PdfPage = 0, Width = 0;
    long long Bytes = -1;  // -1: null
    bool Blank = false;
};

// Each line is parsed on its own; a line that does not parse fails the test.
std::vector<ReportLine> ReadReport(const fs::path& report) {
    const auto [parsed, text] = Shell(
        "python3 -c 'import json, sys\n"
        "for line in open(sys.argv[1], encoding=\"utf-8\"):\n"
        "    r = json.loads(line)\n"
        "    none = lambda v, d: d if v is None else v\n"
        "    print(\"\\x1f\".join(str(x) for x in [r[\"n\"], r[\"address\"], none(r[\"final_address\"], "
        "\"-\"),"
        " r[\"status\"], none(r[\"error\"], \"-\"), none(r[\"file\"], \"-\"), none(r[\"pdf\"], \"-\"),"
        " none(r[\"http_status\"], 0), r[\"attempts\"], none(r[\"pdf_page\"], 0), r[\"width\"],"
        " none(r[\"bytes\"], -1), int(r[\"blank\"])]))' " +
        Quoted(report));
    EXPECT_TRUE(parsed) << text;
    std::vector<ReportLine> lines;
    std::istringstream rows(text);
    for (std::string row; std::getline(rows, row);) {
        std::vector<std::string> f;
        std::istringstream cells(row);
        for (std::string cell; std::getline(cells, cell, '\x1f');) {
            f.push_back(cell);
        }
        if (f.size() != 13) {
            ADD_FAILURE() << row;
            continue;
        }
        const auto orEmpty = [](const std::string& v) { return v == "-" ? std::string() : v; };
        lines.push_back({std::stoi(f[0]), f[1], orEmpty(f[2]), f[3], orEmpty(f[4]), orEmpty(f[5]),
                         orEmpty(f[6]), std::stoi(f[7]), std::stoi(f[8]), std::stoi(f[9]), std::stoi(f[10]),
                         std::stoll(f[11]), f[12] == "1"});
    }
    return lines;
}

// The page images of a PDF, in page order, as their coded bytes (pdfimages -all keeps
// a JPEG stream as it is in the file).
std::vector<std::string> PdfImages(const fs::path& pdf, const fs::path& folder) {
    fs::create_directories(folder);
    const auto [sound, check] = Shell("qpdf --check " + Quoted(pdf));
    EXPECT_TRUE(sound) << check;
    const auto [extracted, output] = Shell("pdfimages -all " + Quoted(pdf) + " " + Quoted(folder / "img"));
    EXPECT_TRUE(extracted) << output;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> images;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        images.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return images;
}

class GrabBatch : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quoralt-batch-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        run_.WorkingFolder = dir_.string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    void WriteList(const std::string& name, const std::vector<std::string>& lines) const {
        std::ofstream list(dir_ / name);
        for (const std::string& line : lines) {
            list << line << "\n";
        }
    }

    // Files of the folder whose names hold the text: what a run may have left behind.
    std::vector<std::string> Leftovers(const std::string& text) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            if (entry.path().filename().string().find(text) != std::string::npos) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

    GrabPages server_;
    fs::path dir_;
    ToolRunOptions run_;
};

TEST_F(GrabBatch, ThreeJobsIntoOnePdfKeepTheListOrderAndTheSamePages) {
    // The first pages answer late, so later ones finish first.
    std::vector<std::string> list;
    for (int i = 1; i <= 12; ++i) {
        const std::string path = "/late/" + std::to_string(i);
        server_.AddPage(path,
                        "<!DOCTYPE html><html><head><title>Page " + std::to_string(i) +
                            "</title></head><body style=\"background:#" + std::to_string(100 + i * 7) +
                            "\"><h1>Page number " + std::to_string(i) + "</h1></body></html>",
                        std::chrono::milliseconds(i <= 2 ? 2500 : 0));
        list.push_back(server_.Url(path));
    }
    WriteList("list.txt", list);
    const std::vector<std::string> common{"--viewport", "480x320", "--no-preload", "--list", "list.txt"};
    std::vector<std::string> parallel = common;
    parallel.insert(parallel.end(), {"--jobs", "3", "--report", "parallel.jsonl", "-o", "parallel.pdf"});
    const ToolResult together = RunGrabTool(parallel, run_);
    ASSERT_EQ(together.ExitCode, 0) << together.Err;
    // The same pages, each captured alone, one after another.
    std::vector<std::string> single = common;
    single.insert(single.end(), {"-o", "single.pdf"});
    const ToolResult alone = RunGrabTool(single, run_);
    ASSERT_EQ(alone.ExitCode, 0) << alone.Err;

    const std::vector<ReportLine> report = ReadReport(dir_ / "parallel.jsonl");
    ASSERT_EQ(report.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(report[i].Number, i + 1);
        EXPECT_EQ(report[i].Pdf, "parallel.pdf");
        EXPECT_EQ(report[i].PdfPage, i + 1);
    }
    const std::vector<std::string> pages = PdfImages(dir_ / "parallel.pdf", dir_ / "parallel-images");
    const std::vector<std::string> pagesAlone = PdfImages(dir_ / "single.pdf", dir_ / "single-images");
    ASSERT_EQ(pages.size(), 12u);
    ASSERT_EQ(pagesAlone.size(), 12u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i], pagesAlone[i]) << "page " << i + 1;
        if (i > 0) {
            EXPECT_NE(pages[i], pages[i - 1]) << "page " << i + 1;  // the pages do differ
        }
    }
    EXPECT_EQ(Leftovers(".quoralt-grab-"), std::vector<std::string>{});
}

TEST_F(GrabBatch, TheReportHasOneParsableLinePerAddressWhateverBecameOfIt) {
    struct Case {
        std::string Address;
        std::string Status;
        std::string Error;
        int HttpStatus;
        int Attempts;
        std::string FinalPath;  // "" for none
        bool Blank;
    };
    const Case cases[] = {
        {server_.Url("/page/plain"), "captured", "", 200, 1, "/page/plain", false},
        {server_.Url("/redirect/moved"), "captured", "", 200, 1, "/page/moved", false},
        {server_.Url("/nothing-here"), "captured", "", 404, 1, "/nothing-here", false},
        {server_.Url("/flaky/once"), "captured", "", 200, 2, "/flaky/once", false},
        // A blank page is tried again, then kept and flagged.
        {server_.Url("/blank"), "captured", "blank", 200, 2, "/blank", true},
        {"http://127.0.0.1:" + std::to_string(grabtest::ClosedPort()) + "/", "failed", "network", 0, 2, "",
         false},
        {"javascript:alert(1)", "failed", "refused", 0, 1, "", false},
        // Quotes, a tab and bytes that are not UTF-8 still make a line that parses.
        {"http://127.0.0.1:1/\"q\"\t\xff\xfe", "failed", "refused", 0, 1, "", false},
    };
    std::vector<std::string> list;
    for (const Case& c : cases) {
        list.push_back(c.Address);
    }
    WriteList("list.txt", list);
    const ToolResult result =
        RunGrabTool({"--viewport", "480x320", "--no-preload", "--jobs", "2", "--retries", "1", "--report",
                     "run.jsonl", "--format", "png", "--list", "list.txt", "-o", "."},
                    run_);
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    std::vector<ReportLine> report = ReadReport(dir_ / "run.jsonl");
    ASSERT_EQ(report.size(), std::size(cases)) << result.Err;
    // Separate files are reported as they finish; the numbers say which line.
    std::sort(report.begin(), report.end(), [](const auto& a, const auto& b) { return a.Number < b.Number; });
    for (std::size_t i = 0; i < report.size(); ++i) {
        const Case& c = cases[i];
        const ReportLine& line = report[i];
        SCOPED_TRACE(c.Address);
        EXPECT_EQ(line.Number, static_cast<int>(i + 1));
        EXPECT_EQ(line.Status, c.Status);
        EXPECT_EQ(line.Error, c.Error);
        EXPECT_EQ(line.HttpStatus, c.HttpStatus);
        EXPECT_EQ(line.Attempts, c.Attempts);
        EXPECT_EQ(line.Blank, c.Blank);
        EXPECT_EQ(line.FinalAddress, c.FinalPath.empty() ? "" : server_.Url(c.FinalPath));
        if (c.Status == "captured") {
            ASSERT_FALSE(line.File.empty());
            EXPECT_EQ(line.Bytes, static_cast<long long>(fs::file_size(dir_ / line.File)));
        } else {
            EXPECT_EQ(line.File, "");
        }
    }
    // The kept blank capture is white all over.
    const RasterImage blank = ReadImageFile((dir_ / report[4].File).string());
    ASSERT_EQ(blank.Width(), 480);
    for (int y = 0; y < blank.Height(); y += 7) {
        for (int x = 0; x < blank.Width(); x += 7) {
            ASSERT_EQ(blank.Pixel(x, y)[0] + blank.Pixel(x, y)[1] + blank.Pixel(x, y)[2], 3 * 255);
        }
    }
}

TEST_F(GrabBatch, ShardsOfAListOnStandardInputTakeEachLineOnce) {
    // Lines that fail at once: the shares are what is tested, not the captures.
    std::string list;
    for (int i = 1; i <= 8; ++i) {
        list += "javascript:line" + std::to_string(i) + "\n";
    }
    run_.Input = list;
    std::map<int, int> taken;  // line number -> shard
    for (int shard = 0; shard < 3; ++shard) {
        const std::string report = "shard" + std::to_string(shard) + ".jsonl";
        const ToolResult result = RunGrabTool(
            {"--shard", std::to_string(shard) + "/3", "--list", "-", "--report", report, "-o", "."}, run_);
        EXPECT_EQ(result.ExitCode, 1) << result.Err;
        for (const ReportLine& line : ReadReport(dir_ / report)) {
            EXPECT_EQ(line.Address, "javascript:line" + std::to_string(line.Number));
            EXPECT_TRUE(taken.emplace(line.Number, shard).second) << "line " << line.Number << " taken twice";
        }
    }
    ASSERT_EQ(taken.size(), 8u);
    for (const auto& [number, shard] : taken) {
        EXPECT_EQ((number - 1) % 3, shard) << "line " << number;
    }
}

// The processes still alive below this one: with this process as the subreaper, every
// descendant the run left behind is now its child.
std::vector<int> LiveChildren() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    std::vector<int> children;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        for (int pid = 0; list >> pid;) {
            children.push_back(pid);
        }
    }
    return children;
}

TEST_F(GrabBatch, InterruptStopsAJobsRunAtOnceLeavingNoHalfFileNorProcess) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ASSERT_EQ(LiveChildren(), std::vector<int>{});
    std::vector<std::string> list{server_.Url("/page/first")};
    for (int i = 0; i < 5; ++i) {
        list.push_back(server_.Url("/stream"));  // never finishes
    }
    WriteList("list.txt", list);
    // Ctrl+C at a terminal reaches the whole process group.
    run_.OwnProcessGroup = true;
    std::chrono::steady_clock::time_point interrupted;
    run_.OnErrLine = [&](int pid, const std::string& line) {
        if (line.find("/page/first") != std::string::npos) {
            ::usleep(1500000);  // the two workers are loading endless pages
            interrupted = std::chrono::steady_clock::now();
            ::kill(-pid, SIGINT);
        }
    };
    const ToolResult result = RunGrabTool({"--viewport", "480x320", "--max-wait", "60", "--jobs", "2",
                                           "--report", "run.jsonl", "--list", "list.txt", "-o", "doc.pdf"},
                                          run_);
    const double afterInterrupt =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - interrupted).count();
    EXPECT_LT(afterInterrupt, 5.0);  // the bound the run promises, not a speed figure
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    ASSERT_FALSE(result.ErrLines.empty());
    EXPECT_NE(result.ErrLines.back().find("stopped"), std::string::npos) << result.Err;

    const std::vector<ReportLine> report = ReadReport(dir_ / "run.jsonl");
    ASSERT_GE(report.size(), 2u) << result.Err;
    EXPECT_EQ(report[0].Status, "captured");
    EXPECT_EQ(report[0].PdfPage, 1);
    for (std::size_t i = 1; i < report.size(); ++i) {
        EXPECT_EQ(report[i].Status, "stopped") << report[i].Address;
        EXPECT_EQ(report[i].Error, "stopped");
    }
    // The document holds the page that ended, and nothing is half-written.
    EXPECT_EQ(PdfImages(dir_ / "doc.pdf", dir_ / "images").size(), 1u);
    EXPECT_EQ(Leftovers(".part"), std::vector<std::string>{});
    EXPECT_EQ(Leftovers(".quoralt-grab-"), std::vector<std::string>{});

    const std::vector<int> left = LiveChildren();
    EXPECT_EQ(left, std::vector<int>{}) << "processes of the run outlived it";
    for (const int pid : left) {
        ::kill(pid, SIGKILL);  // our own descendants, so the next tests start clean
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    LiveChildren();
}

}  // namespace
}  // namespace quoralt
