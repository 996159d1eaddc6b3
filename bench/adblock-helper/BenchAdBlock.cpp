// Times page loads in one browser under several sets of content-blocker lists, for
// bench/rows/adblock. The sets take turns round by round, so that each sees the same
// load of the shared machine; after each switch one load is not counted. A load is
// timed from the navigation to the document's completion and its layout (a script
// reads the page's height), as wall time and as processor time of this program and
// WebKit's processes (the steadier figure on a shared machine).
// Usage: quoralt-bench-adblock --cache FOLDER --rounds N --set NAME=LIST[+LIST...] ... ADDRESS...
// A set named "none" has no list; LIST "shipped" stands for the program's own ad
// blocking as a capture uses it (its lists and its generic hiding script).
// Prints "set NAME ready_ms X" (compile or load of its lists) and
// "load NAME ADDRESS cpu_ms MEDIAN cpu_min_ms MIN wall_ms MEDIAN" per set and page.
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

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
#include "capture/ContentFilterCache.h"
#include "capture/MainLoopWait.h"
#include "capture/WebBrowser.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The parent of a process, from /proc/PID/stat; 0 when it cannot be read.
long ParentOf(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(in, text) || text.rfind(')') == std::string::npos) {
        return 0;
    }
    // The command name is in parentheses and may hold spaces: the fields follow the last ")".
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string state;
    long parent = 0;
    fields >> state >> parent;
    return parent;
}

// Time on a processor of all threads of a process, in ns, from each thread's schedstat:
// exact where /proc/PID/stat counts in 10 ms ticks, too coarse for a load of 150 ms.
double ProcessCpuNanoseconds(const std::string& pid) {
    double total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        double onCpu = 0;
        if (in >> onCpu) {
            total += onCpu;
        }
    }
    return total;
}

// Processor time of this program and all its descendants (WebKit's web and network processes), in ms.
double TreeCpuMilliseconds() {
    std::map<long, long> parents;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos) {
            parents[std::stol(name)] = ParentOf(name);
        }
    }
    const long self = ::getpid();
    double total = 0;
    for (const auto& [pid, parent] : parents) {
        for (long ancestor = pid; ancestor > 1; ancestor = parents.count(ancestor) ? parents[ancestor] : 0) {
            if (ancestor == self) {
                total += ProcessCpuNanoseconds(std::to_string(pid));
                break;
            }
        }
    }
    return total / 1e6;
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

struct ListSet {
    std::string Name;
    std::vector<std::string> Lists;
    std::vector<quoralt::ContentFilter> Filters;
    bool Shipped = false;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Run(const std::vector<std::string>& args) {
    using namespace quoralt;
    std::string cache;
    int rounds = 5;
    std::vector<ListSet> sets;
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--cache" && i + 1 < args.size()) {
            cache = args[++i];
        } else if (args[i] == "--rounds" && i + 1 < args.size()) {
            rounds = std::stoi(args[++i]);
        } else if (args[i] == "--set" && i + 1 < args.size()) {
            const std::string named = args[++i];  // NAME=LIST+LIST...
            const std::size_t equals = named.find('=');
            ListSet set{named.substr(0, equals), {}, {}, false};
            std::istringstream lists(equals == std::string::npos ? "" : named.substr(equals + 1));
            for (std::string list; std::getline(lists, list, '+');) {
                if (list == "shipped") {
                    set.Shipped = true;
                } else if (!list.empty()) {
                    set.Lists.push_back(list);
                }
            }
            sets.push_back(set);
        } else {
            addresses.push_back(args[i]);
        }
    }
    if (cache.empty() || sets.empty() || addresses.empty() || rounds < 1) {
        std::cerr << "usage: quoralt-bench-adblock --cache FOLDER --rounds N --set NAME=LIST[+LIST...] ... "
                     "ADDRESS...\n";
        return 2;
    }

    WebBrowser browser;
    Gtk::Window window;
    window.set_default_size(1280, 800);
    window.add(browser.Widget());
    window.show_all();
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(browser.View());
    for (ListSet& set : sets) {
        const auto start = Clock::now();
        for (const std::string& list : set.Lists) {
            set.Filters.push_back(LoadOrCompileContentFilter(list, cache));
        }
        if (set.Shipped) {
            // Compiled into the user's cache on first use, as a capture does.
            AddAdBlocking(browser);
            RemoveAdBlocking(browser);
        }
        std::printf("set %s ready_ms %.1f\n", set.Name.c_str(), MillisecondsSince(start));
    }

    std::map<std::string, std::vector<LoadTime>> times;
    for (int round = 0; round < rounds; ++round) {
        for (const ListSet& set : sets) {
            RemoveAdBlocking(browser);
            for (const ContentFilter& filter : set.Filters) {
                webkit_user_content_manager_add_filter(manager, filter.Get());
            }
            if (set.Shipped) {
                AddAdBlocking(browser);
            }
            TimedLoad(browser, addresses.front());  // the switch takes effect, caches warm up
            for (const std::string& address : addresses) {
                times[set.Name + " " + address].push_back(TimedLoad(browser, address));
            }
        }
    }
    for (const ListSet& set : sets) {
        for (const std::string& address : addresses) {
            std::vector<double> cpu;
            std::vector<double> wall;
            for (const LoadTime& time : times[set.Name + " " + address]) {
                cpu.push_back(time.CpuMs);
                wall.push_back(time.WallMs);
            }
            std::printf("load %s %s cpu_ms %.1f cpu_min_ms %.1f wall_ms %.1f\n", set.Name.c_str(),
                        address.c_str(), Median(cpu), *std::min_element(cpu.begin(), cpu.end()),
                        Median(wall));
        }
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
