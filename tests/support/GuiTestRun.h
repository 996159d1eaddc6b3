#pragma once

#include <functional>
#include <string>

namespace quoralt::testing {

// Runs every test of a GUI test program: a configuration folder of its own, with
// the data folder and a Pictures folder inside (set before GLib first reads the
// environment, removed afterwards), SIGPIPE ignored
// so a browser that hangs up cannot end the run, and GTK initialised once.
// beforeToolkit runs before GTK starts (fonts to add, say); false ends the run.
int RunGuiTests(int argc, char** argv, const std::function<bool()>& beforeToolkit = {});

// The configuration folder RunGuiTests made for this run.
std::string TestConfigFolder();

}  // namespace quoralt::testing
