/*
 * Builds a private folder tree under /tmp, points the XDG variables at it and starts GTK only
 * after that, so libraries that remember these paths pick up the run's own. The folder path is
 * kept in one function-local static, filled by the run and copied out to tests that ask for it.
 */
#include "tests/support/GuiTestRun.h"

#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quoralt::testing {
namespace {

std::string& ConfigFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

std::string TestConfigFolder() { return ConfigFolder(); }

int RunGuiTests(int argc, char** argv, const std::function<bool()>& beforeToolkit) {
    ::testing::InitGoogleTest(&argc, argv);
    char pattern[] = "/tmp/quoralt-config-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    ConfigFolder() = pattern;
    // The settings store, the browser's site data and the Pictures folder of the
    // run lie in that folder, never in the user's.
    const std::filesystem::path root(pattern);
    std::filesystem::create_directories(root / "Pictures");
    {
        std::ofstream dirs(root / "user-dirs.dirs");
        dirs << "XDG_PICTURES_DIR=\"" << (root / "Pictures").string() << "\"\n";
    }
    ::setenv("XDG_CONFIG_HOME", pattern, 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::signal(SIGPIPE, SIG_IGN);

    // Stays 1 when beforeToolkit returns false, so a run that executed no test counts as failed.
    int result = 1;
    if (!beforeToolkit || beforeToolkit()) {
        Gtk::Main toolkit(argc, argv);
        result = RUN_ALL_TESTS();
    }
    // The error_code overload does not throw, so a failed cleanup cannot replace the test result.
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return result;
}

}  // namespace quoralt::testing
