// Loads pages in one browser, each ROUNDS times after a first load that is not
// counted, and prints each page's median load time, for bench/rows/adblock: the
// wall time and the processor time of this program and WebKit's processes (the
// machine is shared, so the processor time is the steadier figure). With --list
// the content-blocker rule list is compiled (or loaded from CACHE) and added
// first; "filter_ms" tells how long that took. A load is timed from the
// navigation to the document's completion and its layout (a script reads the
// page's height).
// Usage: quoralt-bench-adblock [--list FILE --cache FOLDER] ROUNDS ADDRESS...
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/Error.h"
#include "capture/AdBlocking.h"
#include "capture/MainLoopWait.h"
#include "capture/WebBrowser.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The parent and the processor time in clock ticks of a process, from /proc/PID/stat.
bool ReadProcessTimes(const std::string& pid, long& parent, double& ticks) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(in, text)) {
        return false;
    }
    // The command name is in parentheses and may hold spaces: the fields follow the last ")".
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0;
    long system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 4) {
            parent = std::stol(field);
        } else if (index == 14) {
            user = std::stol(field);
        } else if (index == 15) {
            system = std::stol(field);
            break;
        }
    }
    ticks = static_cast<double>(user + system);
    return true;
}

// Processor time of this program and all its descendants (WebKit's web and network processes), in ms.
double TreeCpuMilliseconds() {
    std::map<long, long> parents;
    std::map<long, double> ticks;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        long parent = 0;
        double used = 0;
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            ReadProcessTimes(name, parent, used)) {
            parents[std::stol(name)] = parent;
            ticks[std::stol(name)] = used;
        }
    }
    const long self = ::getpid();
    double total = 0;
    for (const auto& [pid, used] : ticks) {
        for (long ancestor = pid; ancestor > 1; ancestor = parents.count(ancestor) ? parents[ancestor] : 0) {
            if (ancestor == self) {
                total += used;
                break;
            }
        }
    }
    return total * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct LoadTime {
    double WallMs = 0;
    double CpuMs = 0;
};

LoadTime TimedLoad(quoralt::WebBrowser& browser, const std::string& address) {
    std::string completed;
    sigc::connection connection =
        browser.signal_document_complete().connect([&](const std::string& done) { completed = done; });
    const double cpuStart = TreeCpuMilliseconds();
    const auto start = Clock::now();
    browser.Navigate(address);
    const bool loaded =
        quoralt::RunMainLoopUntil([&] { return !completed.empty(); }, std::chrono::seconds(60));
    connection.disconnect();
    if (!loaded) {
        throw quoralt::Error("The page did not load: " + address);
    }
    browser.EvaluateScript("document.documentElement.scrollHeight");
    const double wall = MillisecondsSince(start);
    return {wall, TreeCpuMilliseconds() - cpuStart};
}

int Run(std::vector<std::string> args) {
    using namespace quoralt;
    std::string list;
    std::string cache;
    if (args.size() >= 4 && args[0] == "--list" && args[2] == "--cache") {
        list = args[1];
        cache = args[3];
        args.erase(args.begin(), args.begin() + 4);
    }
    if (args.size() < 2) {
        std::cerr << "usage: quoralt-bench-adblock [--list FILE --cache FOLDER] ROUNDS ADDRESS...\n";
        return 2;
    }
    const int rounds = std::stoi(args[0]);
    const std::vector<std::string> addresses(args.begin() + 1, args.end());

    WebBrowser browser;
    Gtk::Window window;
    window.set_default_size(1280, 800);
    window.add(browser.Widget());
    window.show_all();
    if (!list.empty()) {
        const auto start = Clock::now();
        AddContentFilter(browser, list, cache);
        std::printf("filter_ms %.1f\n", MillisecondsSince(start));
    }
    for (const std::string& address : addresses) {
        TimedLoad(browser, address);  // the processes and caches warm up
    }

    std::vector<std::vector<double>> wall(addresses.size());
    std::vector<std::vector<double>> cpu(addresses.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            const LoadTime time = TimedLoad(browser, addresses[i]);
            wall[i].push_back(time.WallMs);
            cpu[i].push_back(time.CpuMs);
        }
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        std::printf("load %s wall_ms %.1f cpu_ms %.1f cpu_min_ms %.1f\n", addresses[i].c_str(),
                    median(wall[i]), median(cpu[i]), *std::min_element(cpu[i].begin(), cpu[i].end()));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& failure) {
        std::cerr << "quoralt-bench-adblock: " << failure.what() << "\n";
        return 1;
    }
}
