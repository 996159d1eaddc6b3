#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/Error.h"
#include "output/AddressList.h"
#include "tools/grab/GrabOptions.h"
#include "tools/grab/GrabRun.h"
#include "tools/grab/InterruptRelay.h"
#include "tools/grab/OutputPlan.h"
#include "tools/grab/PrivateDisplay.h"

namespace {

constexpr int Failed = 1;
constexpr int BadCommandLine = 2;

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
    auto display = quoralt::PrivateDisplay::Start(options.ViewportWidth, options.ViewportHeight);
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
    try {
        if (!quoralt::DisplayConfigured()) {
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

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    quoralt::GrabOptions options;
    std::vector<std::string> addresses;
    quoralt::OutputPlan plan;
    try {
        options = quoralt::ParseGrabArguments(arguments);
        if (options.Help) {
            std::cout << quoralt::GrabUsage();
            return 0;
        }
        addresses = options.ListFile.empty() ? options.Addresses : ReadList(options.ListFile);
        plan = quoralt::PlanOutput(options, addresses.size());
    } catch (const quoralt::Error& error) {
        std::cerr << "quoralt-grab: " << error.what() << " (see --help)\n";
        return BadCommandLine;
    }

    return quoralt::RunWithInterruptRelay([&] { return CaptureAll(options, plan, addresses); });
}
