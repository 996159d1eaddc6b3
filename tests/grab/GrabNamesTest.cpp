// quoralt-grab's --output-dir, --name and --skip-existing, run as a user runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "image/readers/ImageReaders.h"
#include "tests/grab/GrabPages.h"
#include "tests/grab/ToolRun.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using Names = std::set<std::string>;

// Gives each test a folder named by process id and test name and runs the tool inside it, so
// relative arguments such as shots or list.txt land there and are removed with it. host_ is cut
// from a real address because the expected file names contain the port.
class GrabNames : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quoralt-grab-names-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died can leave a folder of the same process id and test name, and its files
        // would count as already there for --skip-existing and in FilesIn.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        run_.WorkingFolder = dir_.string();
        // The host field of every address: 127.0.0.1:PORT with the colon replaced.
        const std::string page = pages_.Url("/page/x");
        const std::size_t start = page.find("://") + 3;
        host_ = page.substr(start, page.find('/', start) - start);
        std::replace(host_.begin(), host_.end(), ':', '_');
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes one address per line, so the path at index i stands on line i + 1, the value [n]
    // takes. Each call replaces the file, and the stream is closed on return, before a tool run
    // reads it.
    void WriteList(const Args& paths) {
        std::ofstream list(dir_ / "list.txt");
        for (const std::string& path : paths) {
            list << pages_.Url(path) << "\n";
        }
    }

    // Gives the names straight inside the folder, subfolders included but not their contents. The
    // set makes a comparison independent of the order the directory is read in; a missing folder
    // throws and so fails the test.
    Names FilesIn(const fs::path& folder) const {
        Names names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Every line of a run that says its address was left out.
    static std::size_t SkippedLines(const grabtest::ToolResult& result) {
        return static_cast<std::size_t>(
            std::count_if(result.ErrLines.begin(), result.ErrLines.end(), [](const std::string& line) {
                return line.find(" skipped: ") != std::string::npos &&
                       line.find(" is there already") != std::string::npos;
            }));
    }

    fs::path dir_;
    grabtest::ToolRunOptions run_;
    grabtest::GrabPages pages_;
    std::string host_;
};

TEST_F(GrabNames, FieldsNameTheFilesInTheOutputFolder) {
    // A title with what a file name cannot hold, and two pages told apart by their query alone.
    for (const char* path : {"/odd?v=1", "/odd?v=2"}) {
        pages_.AddPage(path,
                       "<!DOCTYPE html><title>../a/b: \"x\"</title><body style=\"background:#3a6\">odd");
    }
    WriteList({"/page/One", "/odd?v=1", "/odd?v=2"});
    const grabtest::ToolResult byFields =
        grabtest::RunGrabTool({"--output-dir", "shots", "--name", "[n]-[host]-[path]", "--format", "png",
                               "--viewport", "320x240", "--list", "list.txt"},
                              run_);
    ASSERT_EQ(byFields.ExitCode, 0) << byFields.Err;
    const Names expected{"1-" + host_ + "-page_One.png", "2-" + host_ + "-odd.png",
                         "3-" + host_ + "-odd.png"};
    EXPECT_EQ(FilesIn(dir_ / "shots"), expected);
    for (const std::string& name : expected) {
        // Real pictures of the page: its width, the page's green at the bottom right.
        const RasterImage picture = ReadImageFile((dir_ / "shots" / name).string());
        EXPECT_EQ(picture.Width(), 320) << name;
        const unsigned char* pixel = picture.Pixel(picture.Width() - 1, picture.Height() - 1);
        // A pixel's bytes are stored blue first, so they are read backwards; #3a6 is short for
        // #33aa66.
        EXPECT_EQ((std::array<int, 3>{pixel[2], pixel[1], pixel[0]}), (std::array<int, 3>{0x33, 0xaa, 0x66}))
            << name;
    }

    // The same title twice keeps both captures; nothing leaves the folder.
    const grabtest::ToolResult byTitle = grabtest::RunGrabTool(
        {"--output-dir", "titles", "--name", "[title]", "--viewport", "320x240", "--list", "list.txt"}, run_);
    ASSERT_EQ(byTitle.ExitCode, 0) << byTitle.Err;
    // In ../a/b: "x" the first dot, both slashes, the colon and both quotes become underscores,
    // giving _._a_b_ _x_. The second page with that title gets (2) before the extension instead of
    // overwriting the first.
    EXPECT_EQ(FilesIn(dir_ / "titles"), (Names{"One.jpg", "_._a_b_ _x_.jpg", "_._a_b_ _x_ (2).jpg"}));
    EXPECT_EQ(FilesIn(dir_), (Names{"list.txt", "shots", "titles"}));
}

// Lists as people write them: blank lines, comments and CRLF line ends. Only the
// addresses are loaded, and [n] is the line's number in the file.
TEST_F(GrabNames, BlankLinesAndCommentsOfAListAreSkippedAndLinesKeepTheirNumbers) {
    {
        // Binary mode writes the CRLF pairs as given, and the inner block closes the file before
        // the tool reads it.
        std::ofstream list(dir_ / "list.txt", std::ios::binary);
        list << "# pages to keep\r\n"
             << pages_.Url("/page/One") << "\r\n\r\n   \t\r\n  # " << pages_.Url("/page/Gone") << "\r\n"
             << pages_.Url("/page/Two") << "\r\n";
    }
    const grabtest::ToolResult run = grabtest::RunGrabTool(
        {"--output-dir", "shots", "--name", "[n]-[path]", "--viewport", "320x240", "--list", "list.txt"},
        run_);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(FilesIn(dir_ / "shots"), (Names{"2-page_One.jpg", "6-page_Two.jpg"}));
    EXPECT_EQ(run.Err.find("Gone"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("failed"), std::string::npos) << run.Err;
}

TEST_F(GrabNames, SkipExistingLoadsOnlyWhatIsMissing) {
    WriteList({"/page/One", "/page/Two", "/page/Three"});
    const Args arguments{"--output-dir", "out",     "--name", "[n]-[path]", "--skip-existing",
                         "--viewport",   "320x240", "--list", "list.txt"};
    const grabtest::ToolResult first = grabtest::RunGrabTool(arguments, run_);
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_EQ(SkippedLines(first), 0u) << first.Err;
    const Names all{"1-page_One.jpg", "2-page_Two.jpg", "3-page_Three.jpg"};
    ASSERT_EQ(FilesIn(dir_ / "out"), all);
    // Taken before the second run, since an unchanged time shows that the file was left alone,
    // which its name could not show.
    const auto written = fs::last_write_time(dir_ / "out" / "2-page_Two.jpg");

    Args reported = arguments;
    reported.insert(reported.end(), {"--report", "report.jsonl"});
    const grabtest::ToolResult second = grabtest::RunGrabTool(reported, run_);
    EXPECT_EQ(second.ExitCode, 0) << second.Err;
    EXPECT_EQ(SkippedLines(second), 3u) << second.Err;
    // The report says why, for each address.
    std::ifstream report(dir_ / "report.jsonl");
    // Counted because the checks inside the loop would also pass on an empty or missing report.
    std::size_t skippedRecords = 0;
    for (std::string line; std::getline(report, line);) {
        EXPECT_NE(line.find("\"status\":\"skipped\""), std::string::npos) << line;
        EXPECT_NE(line.find("is there already"), std::string::npos) << line;
        ++skippedRecords;
    }
    EXPECT_EQ(skippedRecords, 3u);
    EXPECT_NE(second.Err.find("out/2-page_Two.jpg is there already"), std::string::npos) << second.Err;
    EXPECT_EQ(FilesIn(dir_ / "out"), all);
    EXPECT_EQ(fs::last_write_time(dir_ / "out" / "2-page_Two.jpg"), written);

    // Removing the middle file shows that only the gap is filled, and that Two keeps number 2 from
    // its place in the list although it is the only page loaded.
    fs::remove(dir_ / "out" / "2-page_Two.jpg");
    const grabtest::ToolResult third = grabtest::RunGrabTool(arguments, run_);
    EXPECT_EQ(third.ExitCode, 0) << third.Err;
    EXPECT_EQ(SkippedLines(third), 2u) << third.Err;
    EXPECT_NE(third.Err.find("-> out/2-page_Two.jpg 320x"), std::string::npos) << third.Err;
    EXPECT_EQ(FilesIn(dir_ / "out"), all);
}

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// docs/scale.md's GNU parallel recipe with the local login ":", which runs the
// shards here one after another: no ssh, no copying, but the same cut of the list,
// the same names and the same putting together as across machines.
TEST_F(GrabNames, TheGnuParallelRecipeGivesTheFilesOfOneRun) {
    Args paths;
    for (int i = 1; i <= 7; ++i) {
        paths.push_back("/page/P" + std::to_string(i));
    }
    WriteList(paths);
    const grabtest::ToolResult one = grabtest::RunGrabTool(
        {"--output-dir", "one", "--name", "[n]-[host]-[path]", "--viewport", "320x240", "--list", "list.txt"},
        run_);
    ASSERT_EQ(one.ExitCode, 0) << one.Err;

    // The tool's folder goes first in PATH so that the script finds this quoralt-grab before an
    // installed one. timeout ends a hung run after 600 seconds, and 2>&1 brings the messages into
    // the output shown on failure.
    const std::string command = "cd '" + dir_.string() + "' && PATH='" + QUORALT_GRAB_DIR +
                                "':\"$PATH\" timeout 600 bash '" + QUORALT_SOURCE_DIR +
                                "/docs/scale/grab-shards.sh' list.txt shards : 3 --viewport 320x240 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    // Read to the end before pclose, or a script still writing could be stopped by the closed
    // pipe. A line longer than the buffer comes in pieces and is joined again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    Names shardFiles = FilesIn(dir_ / "shards");
    // The report is the one file the single run did not write, so it is taken out before the names
    // are compared; erase returns 1 only if it was there.
    ASSERT_EQ(shardFiles.erase("report.jsonl"), 1u) << output;
    EXPECT_EQ(shardFiles, FilesIn(dir_ / "one"));
    for (const std::string& name : shardFiles) {
        EXPECT_EQ(FileText(dir_ / "shards" / name), FileText(dir_ / "one" / name)) << name;
    }
    // One report line for each address, each in exactly one line.
    const std::string report = FileText(dir_ / "shards" / "report.jsonl");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 7) << report;
    for (const std::string& path : paths) {
        const std::string address = "\"address\":\"" + pages_.Url(path) + "\"";
        const std::size_t first = report.find(address);
        EXPECT_NE(first, std::string::npos) << address;
        // Searching from first + 1 finds a second copy. If the first search failed, npos + 1 wraps
        // to 0 and this search finds nothing either, so only the check above fails.
        EXPECT_EQ(report.find(address, first + 1), std::string::npos) << address;
    }
}

}  // namespace
}  // namespace quoralt
