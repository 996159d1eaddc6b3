// quoralt-grab-worker: the browser side of quoralt-grab, started by it for the run.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "cli/grab/GrabOptions.h"
#include "cli/grab/GrabRun.h"
#include "cli/grab/GrabSetup.h"
#include "cli/grab/InterruptRelay.h"
#include "cli/grab/OutputPlan.h"
#include "cli/grab/PrivateDisplay.h"
#include "cli/grab/ServerAccess.h"

namespace {

constexpr int Failed = quoralt::GrabFailed;
constexpr int BadCommandLine = quoralt::GrabBadCommandLine;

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
    // The view is Scale times larger in device pixels, at the largest of the run's sizes.
    int width = 0;
    int height = 0;
    for (const quoralt::ViewportSize& size : options.Viewports) {
        width = std::max(width, size.Width);
        height = std::max(height, size.Height);
    }
    auto display = quoralt::PrivateDisplay::Start(width * options.Scale, height * options.Scale);
    ::setenv("DISPLAY", display->Name().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("GDK_BACKEND", "x11", 1);
    return display;
}

// Without a session bus, GLib starts dbus-launch to look for one each time something
// asks (GTK, WebKit, its page process): a fork of this large process each time, for a
// bus that a hidden browser has no use for. A bus that is there is left as it is.
void KeepOffMissingSessionBus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
        return;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && ::access((std::string(runtime) + "/bus").c_str(), F_OK) == 0) {
        return;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// Brings up a display and GTK, then the run itself.
int CaptureAll(const quoralt::GrabOptions& options, const quoralt::OutputPlan& plan,
               const quoralt::WorkerRole& role) {
    std::unique_ptr<quoralt::PrivateDisplay> display;
    if (options.Scale != 1) {
        // GDK reads the scale once, when it starts.
        ::setenv("GDK_SCALE", std::to_string(options.Scale).c_str(), 1);
    }
    // No one reads a hidden browser's accessibility tree; an empty bus address keeps a
    // sandboxed page process from trying the bus and warning on standard error.
    ::setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 0);
    KeepOffMissingSessionBus();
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
        status = quoralt::RunGrab(options, plan, role, stopRequests);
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

// The worker: started by the relay, ends with it. Its arguments: the channel, the
// relay's process id, its ordinal, the run's number of addresses, the hand-over folder,
// then the user's arguments.
int RunAsWorker(const std::vector<std::string>& arguments) {
    if (arguments.size() < 5) {
        return BadCommandLine;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (std::to_string(::getppid()) != arguments[1]) {
        return Failed;  // the relay is already gone
    }
    quoralt::WorkerChannel::Open(std::atoi(arguments[0].c_str()));
    // The relay hands the sign-in and the headers over the channel, never as arguments.
    quoralt::ServerSecrets secrets;
    try {
        secrets = quoralt::DecodeSecrets(
            quoralt::WorkerChannel::Receive(quoralt::SecretsEnd, std::chrono::seconds(10)));
    } catch (const quoralt::Error& error) {
        std::cerr << "quoralt-grab: " << error.what() << "\n";
        return Failed;
    }
    quoralt::WorkerRole role;
    role.TellsNotices = arguments[2] == "0";
    role.HandOverFolder = arguments[4];
    const std::vector<std::string> rest(arguments.begin() + 5, arguments.end());
    quoralt::GrabOptions options;
    quoralt::OutputPlan plan;
    // The relay has checked the command line, read the list and planned the output;
    // the addresses come over the channel.
    try {
        options = quoralt::ParseGrabArguments(rest);
        plan = quoralt::PlanOutput(options, static_cast<std::size_t>(std::atol(arguments[3].c_str())));
    } catch (const std::exception& error) {
        std::cerr << "quoralt-grab: " << error.what() << "\n";
        return BadCommandLine;
    }
    options.Secrets = std::move(secrets);
    options.GraceSeconds = quoralt::GrabWorkerGraceSeconds;
    return CaptureAll(options, plan, role);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty() || arguments.front() != quoralt::RelayWorkerFlag) {
        std::cerr << "quoralt-grab-worker is started by quoralt-grab; run that instead\n";
        return BadCommandLine;
    }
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
