// The page processes of quoralt-grab run in the engine's sandbox: the web process sees
// another root than the tool. Where bubblewrap cannot run it says so once and captures
// unconfined; --no-sandbox is unconfined without a word.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>

#include "image/readers/ImageReaders.h"
#include "tests/grab/ToolRun.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using namespace grabtest;

std::string CommandName(int pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Whether the process sees the same root folder as this one; nullopt when it ended first.
std::optional<bool> SharesOurRoot(int pid) {
    struct stat theirs {};
    struct stat ours {};
    if (::stat(("/proc/" + std::to_string(pid) + "/root/").c_str(), &theirs) != 0 ||
        ::stat("/", &ours) != 0) {
        return std::nullopt;
    }
    return theirs.st_dev == ours.st_dev && theirs.st_ino == ours.st_ino;
}

// Watches the processes of one tool run (by a tag in their environment) for its page
// process, and notes whether that shares our root.
class PageProcessWatch {
public:
    explicit PageProcessWatch(std::string tag) : tag_("QUORALT_GRAB_TEST_TAG=" + std::move(tag)) {
        thread_ = std::thread([this] { Watch(); });
    }
    ~PageProcessWatch() { Stop(); }

    // nullopt when no page process was seen.
    std::optional<bool> SharedRoot() {
        Stop();
        return seen_;
    }

private:
    void Watch() {
        while (!stop_ && !seen_) {
            for (int pid : ProcessesWith(tag_)) {
                if (CommandName(pid).rfind("WebKitWebProc", 0) == 0) {
                    seen_ = SharesOurRoot(pid);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    std::string tag_;
    std::atomic<bool> stop_{false};
    std::optional<bool> seen_;
    std::thread thread_;
};

struct SandboxCase {
    const char* Name;
    std::vector<std::string> Options;
    bool ProbeFails;
    bool Confined;
    bool Notice;
};

const SandboxCase kCases[] = {
    {"ConfinedByDefault", {}, false, true, false},
    {"ProbeFailingSaysSoOnceAndCaptures", {}, true, false, true},
    {"NoSandboxIsUnconfinedWithoutAWord", {"--no-sandbox"}, false, false, false},
    // The user has said: no probe, so nothing to say even where it would fail.
    {"NoSandboxRunsNoProbe", {"--no-sandbox"}, true, false, false},
};

class GrabSandbox : public ::testing::TestWithParam<SandboxCase> {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quoralt-sandbox-" + std::to_string(::getpid()) + "-" + GetParam().Name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        run_.WorkingFolder = dir_.string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    ToolRunOptions run_;
};

// Two pages a run: a file of this machine (read by the network process, outside the
// sandbox) and a second address, so the notice is seen to come once a run, not once a page.
TEST_P(GrabSandbox, PageProcessRootAndNotice) {
    const SandboxCase& c = GetParam();
    for (const auto& [name, colour] :
         {std::pair{"blue", "rgb(0, 128, 255)"}, std::pair{"red", "rgb(200, 40, 0)"}}) {
        std::ofstream(dir_ / (std::string(name) + ".html"))
            << "<html><body style='margin:0;background:" << colour << "'><div style='height:900px'></div>"
            << "</body></html>";
    }
    const std::string tag = std::to_string(::getpid()) + "-sandbox-" + c.Name;
    run_.Environment = {
        {"QUORALT_GRAB_TEST_TAG", tag},
        {"QUORALT_SANDBOX_PROBE", c.ProbeFails ? std::optional<std::string>("fail") : std::nullopt}};
    std::vector<std::string> arguments = {"--viewport", "640x480", "--delay", "1",
                                          "--format",   "png",     "-o",      "."};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    arguments.push_back((dir_ / "blue.html").string());
    arguments.push_back("file://" + (dir_ / "red.html").string());

    PageProcessWatch watch(tag);
    const ToolResult result = RunGrabTool(arguments, run_);
    const std::optional<bool> sharedRoot = watch.SharedRoot();

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    ASSERT_TRUE(sharedRoot.has_value()) << "no page process seen";
    EXPECT_EQ(*sharedRoot, !c.Confined);
    const auto notices =
        std::count_if(result.ErrLines.begin(), result.ErrLines.end(),
                      [](const std::string& line) { return line.find("unconfined") != std::string::npos; });
    EXPECT_EQ(notices, c.Notice ? 1 : 0) << result.Err;
    if (c.Notice) {
        EXPECT_EQ(
            result.ErrLines.at(0),
            "quoralt-grab: pages run unconfined: the engine's sandbox cannot run here (bubblewrap cannot "
            "set up its namespaces)");
    }
    // Both pages captured, each its own colour (pixels are blue, green, red).
    int blues = 0;
    int reds = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        if (entry.path().extension() != ".png") continue;
        const RasterImage image = ReadImageFile(entry.path().string());
        const std::uint8_t* centre = image.Pixel(image.Width() / 2, image.Height() / 2);
        blues += centre[0] > 200 && centre[2] < 40 ? 1 : 0;
        reds += centre[2] > 160 && centre[0] < 40 ? 1 : 0;
    }
    EXPECT_EQ(blues, 1) << result.Err;
    EXPECT_EQ(reds, 1) << result.Err;
}

INSTANTIATE_TEST_SUITE_P(Cases, GrabSandbox, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SandboxCase>& test) {
                             return std::string(test.param.Name);
                         });

}  // namespace
}  // namespace quoralt
