#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "output/AddressList.h"
#include "tools/grab/CookieFile.h"
#include "tools/grab/GrabOptions.h"
#include "tools/grab/GrabRun.h"
#include "tools/grab/InterruptRelay.h"
#include "tools/grab/OutputPlan.h"
#include "tools/grab/PrivateDisplay.h"

namespace {

constexpr int Failed = 1;
constexpr int BadCommandLine = 2;

// The hidden first argument by which the relay starts this program as its worker,
// followed by the channel's descriptor and the relay's process id.
const std::string WorkerFlag = "--relay-worker";
// What an address may take beyond --max-wait in the worker, where it fails naming the
// stage, and beyond that in the relay, which then ends the worker.
constexpr int WorkerGraceSeconds = 15;
constexpr int RelayGraceSeconds = 10;

quoralt::StopRequests stopRequests;

gboolean OnStopSignal(gpointer count) {
    ++*static_cast<int*>(count);
    return G_SOURCE_CONTINUE;
}

gboolean OnTerminateSignal(gpointer count) {
    // Terminate ends the current address at once; the document is still completed.
    *static_cast<int*>(count) += 2;
    return G_SOURCE_CONTINUE;
}

std::unique_ptr<quoralt::PrivateDisplay> StartPrivateDisplay(const quoralt::GrabOptions& options) {
    // The view is Scale times larger in device pixels.
    auto display = quoralt::PrivateDisplay::Start(options.ViewportWidth * options.Scale,
                                                  options.ViewportHeight * options.Scale);
    ::setenv("DISPLAY", display->Name().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("GDK_BACKEND", "x11", 1);
    return display;
}

std::vector<std::string> ReadList(const std::string& fileName) {
    try {
        return quoralt::ReadAddressListFile(fileName);
    } catch (const quoralt::Error& error) {
        throw quoralt::Error("cannot read the list " + fileName + ": " + error.what());
    }
}

// Brings up a display and GTK, then the run itself.
int CaptureAll(const quoralt::GrabOptions& options, const quoralt::OutputPlan& plan,
               const std::vector<std::string>& addresses) {
    std::unique_ptr<quoralt::PrivateDisplay> display;
    if (options.Scale != 1) {
        // GDK reads the scale once, when it starts.
        ::setenv("GDK_SCALE", std::to_string(options.Scale).c_str(), 1);
    }
    try {
        if (!quoralt::DisplayConfigured() || options.Scale != 1) {
            display = StartPrivateDisplay(options);
        }
        if (!gtk_init_check(nullptr, nullptr)) {
            if (display) {
                throw quoralt::Error("Cannot open the virtual display " + display->Name());
            }
            // The display named in the environment cannot be used: bring our own.
            display = StartPrivateDisplay(options);
            if (!gtk_init_check(nullptr, nullptr)) {
                throw quoralt::Error("Cannot open the virtual display " + display->Name());
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "quoralt-grab: " << error.what() << "\n";
        return Failed;
    }
    Gtk::Main::init_gtkmm_internals();
    g_unix_signal_add(SIGINT, OnStopSignal, &stopRequests.Count);
    g_unix_signal_add(SIGTERM, OnTerminateSignal, &stopRequests.Count);

    int status = Failed;
    try {
        status = quoralt::RunGrab(options, plan, addresses, stopRequests);
    } catch (const std::exception& error) {
        std::cerr << "quoralt-grab: " << error.what() << "\n";
        status = Failed;
    }
    if (display) {
        // Nothing may talk to the display once it is gone.
        gdk_display_close(gdk_display_get_default());
    }
    return status;
}

// Reads the command line and the list. Returns the exit status when the run ends here.
std::optional<int> Prepare(const std::vector<std::string>& arguments, quoralt::GrabOptions& options,
                           std::vector<std::string>& addresses, quoralt::OutputPlan& plan) {
    try {
        options = quoralt::ParseGrabArguments(arguments);
        if (options.Help) {
            std::cout << quoralt::GrabUsage();
            return 0;
        }
        if (options.Version) {
            std::cout << "quoralt-grab " QUORALT_VERSION "\n";
            return 0;
        }
        if (!options.CookiesFile.empty()) {
            quoralt::ReadCookieFile(options.CookiesFile);  // a bad file stops the run before it starts
        }
        addresses = options.ListFile.empty() ? options.Addresses : ReadList(options.ListFile);
        plan = quoralt::PlanOutput(options, addresses.size());
    } catch (const quoralt::Error& error) {
        std::cerr << "quoralt-grab: " << error.what() << " (see --help)\n";
        return BadCommandLine;
    }
    return std::nullopt;
}

// The worker: started by the relay, ends with it.
int RunAsWorker(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) {
        return BadCommandLine;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (std::to_string(::getppid()) != arguments[1]) {
        return Failed;  // the relay is already gone
    }
    quoralt::WorkerChannel::Open(std::atoi(arguments[0].c_str()));
    const std::vector<std::string> rest(arguments.begin() + 2, arguments.end());
    quoralt::GrabOptions options;
    std::vector<std::string> addresses;
    quoralt::OutputPlan plan;
    if (const std::optional<int> status = Prepare(rest, options, addresses, plan)) {
        return *status;
    }
    options.GraceSeconds = WorkerGraceSeconds;
    return CaptureAll(options, plan, addresses);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() == WorkerFlag) {
        int status = Failed;
        try {
            status = RunAsWorker({arguments.begin() + 1, arguments.end()});
        } catch (const std::exception& error) {
            std::cerr << "quoralt-grab: " << error.what() << "\n";
        }
        std::cout.flush();
        std::cerr.flush();
        return status;
    }
    quoralt::GrabOptions options;
    std::vector<std::string> addresses;
    quoralt::OutputPlan plan;
    if (const std::optional<int> status = Prepare(arguments, options, addresses, plan)) {
        return *status;
    }
    quoralt::WorkerBounds bounds;
    bounds.AddressCount = static_cast<int>(addresses.size());
    bounds.PerAddress = std::chrono::seconds(options.MaxWaitSeconds + WorkerGraceSeconds + RelayGraceSeconds);
    bounds.Finish = std::chrono::seconds(60 + 2 * bounds.AddressCount);
    return quoralt::RunWorkerWithRelay(arguments, bounds);
}
