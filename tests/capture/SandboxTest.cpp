// The engine's sandbox at the browser's level: a confined browser's page process has a
// root of its own, and the probe's test hook turns the sandbox off with a notice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "capture/MainLoopWait.h"
#include "capture/Sandbox.h"
#include "capture/WebBrowser.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;

std::string ProcFile(int pid, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The processes below this one whose name starts with prefix (each test runs in a
// process of its own, so they are this test's).
std::vector<int> OurDescendantsNamed(const std::string& prefix) {
    std::map<int, int> parents;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ProcFile(std::stoi(name), "stat");
        // pid (comm) state ppid ...: the name may hold spaces, so read after its ')'.
        std::istringstream rest(stat.substr(stat.rfind(')') + 1));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        parents[std::stoi(name)] = parent;
    }
    std::vector<int> found;
    for (const auto& [pid, parent] : parents) {
        bool below = false;
        for (int up = parent; up > 1 && !below; up = parents.contains(up) ? parents[up] : 0) {
            below = up == ::getpid();
        }
        if (below && ProcFile(pid, "comm").rfind(prefix, 0) == 0) found.push_back(pid);
    }
    return found;
}

bool SameRootAsOurs(int pid) {
    struct stat theirs {};
    struct stat ours {};
    EXPECT_EQ(::stat(("/proc/" + std::to_string(pid) + "/root/").c_str(), &theirs), 0);
    EXPECT_EQ(::stat("/", &ours), 0);
    return theirs.st_dev == ours.st_dev && theirs.st_ino == ours.st_ino;
}

TEST(Sandbox, ProbeMadeToFailGivesUnconfinedWithOneNoticeUnlessTurnedOff) {
    ::setenv(SandboxProbeVariable, "fail", 1);
    EXPECT_FALSE(SandboxCanRun());
    const SandboxDecision wanted = DecideSandbox(true);
    const SandboxDecision off = DecideSandbox(false);
    ::unsetenv(SandboxProbeVariable);
    EXPECT_FALSE(wanted.Confined);
    EXPECT_NE(wanted.Notice.find("unconfined"), std::string::npos) << wanted.Notice;
    EXPECT_FALSE(off.Confined);
    EXPECT_TRUE(off.Notice.empty());
}

// Confined and unconfined, the page runs its scripts; only the confined one's process
// sees another root.
TEST(Sandbox, ConfinedPageProcessHasARootOfItsOwn) {
    ASSERT_TRUE(SandboxCanRun()) << "bubblewrap cannot run on this machine";
    for (const bool confined : {true, false}) {
        SCOPED_TRACE(confined ? "confined" : "unconfined");
        const std::vector<int> before = OurDescendantsNamed("WebKitWebProc");
        WebBrowser browser("about:blank", SiteDataStore{SiteDataStore::Kind::Private, {}, confined});
        bool complete = false;
        browser.signal_document_complete().connect([&](const std::string&) { complete = true; });
        browser.Navigate("data:text/html,<p>inside</p>");
        ASSERT_TRUE(RunMainLoopUntil([&] { return complete; }, std::chrono::seconds(20)));
        EXPECT_EQ(browser.EvaluateScript("document.body.textContent"), "inside");
        std::vector<int> started;
        for (int pid : OurDescendantsNamed("WebKitWebProc")) {
            if (std::find(before.begin(), before.end(), pid) == before.end()) started.push_back(pid);
        }
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(SameRootAsOurs(started.front()), !confined);
    }
}

}  // namespace
}  // namespace quoralt
