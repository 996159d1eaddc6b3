#pragma once

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quoralt::testing {

// A configuration folder of the test's own, set before GLib first reads it.
inline std::string UseTemporaryConfigFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/quoralt-config-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        const std::string path = made != nullptr ? made : "/tmp/quoralt-config";
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        return path;
    }();
    return folder;
}

// Runs the main loop until nothing is pending.
inline void PumpEvents() {
    while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
}

inline int RunGuiTests(int argc, char** argv) {
    const std::string config = UseTemporaryConfigFolder();
    Gtk::Main kit(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
    return result;
}

}  // namespace quoralt::testing
