// Opens the main window on a local page, waits for the capture, draws a
// selection and writes a picture of the window:
//   mainwindow_screenshot OUT.png [ADDRESS]
// without ADDRESS a sample page of coloured bands. Run under a display
// (xvfb-run); scripts/readme-screenshot.sh makes the README's picture with it.
#include <gdk/gdk.h>
#include <gtkmm/application.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/mainwindow/QuoraltApplication.h"
#include "app/mainwindow/WebKitPageBrowser.h"
#include "tests/support/GuiPump.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/ScriptedPrompts.h"

int main(int argc, char** argv) {
    using namespace quoralt;
    using namespace quoralt::testing;
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUT.png [ADDRESS]\n", argv[0]);
        return 2;
    }
    const auto toolkit = Gtk::Application::create("org.quoralt.screenshot", Gio::APPLICATION_NON_UNIQUE);
    const std::string page = "/tmp/quoralt-screenshot-page.html";
    {
        std::ofstream out(page);
        out << "<!DOCTYPE html><html><head><title>Sample page</title></head>"
               "<body style=\"font-family:sans-serif;margin:16px\"><h1>Quoralt sample</h1>";
        for (int band = 0; band < 12; ++band) {
            out << "<div style=\"height:180px;margin:8px 0;background:hsl(" << band * 30
                << ",70%,60%)\"><p style=\"padding:8px\">Section " << band + 1 << "</p></div>";
        }
        out << "</body></html>";
    }
    ScriptedPrompts prompts;
    GlibTimerClock clock;
    WebKitPageBrowser browser("about:blank");
    StartupOptions options;
    options.InitialAddress = argc == 3 ? std::string(argv[2]) : "file://" + page;
    options.StoreFile = "/tmp/quoralt-screenshot-store.reg";
    QuoraltApplication application(prompts, clock, browser, options);
    MainWindow& mainWindow = application.Window();
    mainWindow.show();
    if (!PumpUntil([&] { return Probe(mainWindow).Flags().PageReady; }, std::chrono::seconds(30))) {
        std::fprintf(stderr, "the page was not captured\n");
        return 1;
    }
    const RasterImage& image = Probe(mainWindow).Preview().Image();
    Probe(mainWindow)
        .Preview()
        .Select(image.Width() / 10, image.Height() / 8, image.Width() * 9 / 10, image.Height() / 2);
    mainWindow.LogPanelAppend("Captured " + Probe(mainWindow).AddressEntry().get_text() + " (" +
                              std::to_string(image.Width()) + " x " + std::to_string(image.Height()) + ")");
    PumpUntil([] { return false; }, std::chrono::milliseconds(500));
    if (const char* hold = std::getenv("QUORALT_SCREENSHOT_HOLD_MS")) {
        PumpUntil([] { return false; }, std::chrono::milliseconds(std::atoi(hold)));
    }
    // From the screen: the browser paints into a window of its own that a
    // copy of our window alone would leave white.
    GdkWindow* window = mainWindow.get_window()->gobj();
    int x = 0;
    int y = 0;
    gdk_window_get_origin(window, &x, &y);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y,
                                                 gdk_window_get_width(window), gdk_window_get_height(window));
    if (shot == nullptr || !gdk_pixbuf_save(shot, argv[1], "png", nullptr, nullptr)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    g_object_unref(shot);
    std::remove(page.c_str());
    return prompts.Errors.empty() ? 0 : 1;
}
