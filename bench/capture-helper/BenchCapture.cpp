// Loads one page in a window of the given size, captures the whole page with
// the renderer and prints how long each step took, for bench/rows/capture.
// Usage: quoralt-bench-capture ADDRESS VIEW_WIDTH VIEW_HEIGHT [X Y]
// With X and Y it also prints the captured pixel at (X, Y) as "r,g,b".
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "base/Error.h"
#include "capture/MainLoopWait.h"
#include "capture/PageRenderer.h"
#include "capture/WebBrowser.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int Run(int argc, char** argv) {
    using namespace quoralt;
    if (argc != 4 && argc != 6) {
        std::cerr << "usage: quoralt-bench-capture ADDRESS VIEW_WIDTH VIEW_HEIGHT [X Y]\n";
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    WebBrowser browser;
    Gtk::Window window;
    window.set_default_size(std::stoi(argv[2]), std::stoi(argv[3]));
    window.add(browser.Widget());
    window.show_all();

    std::string completed;
    browser.signal_document_complete().connect([&](const std::string& address) { completed = address; });
    browser.Navigate(argv[1]);
    if (!RunMainLoopUntil([&] { return !completed.empty(); }, std::chrono::seconds(60))) {
        throw Error("The page did not load");
    }
    const double loadMs = MillisecondsSince(start);

    const auto captureStart = std::chrono::steady_clock::now();
    ScrollElementLookup lookup = FindScrollElement(browser);
    if (lookup.Result != LookupResult::Ok) {
        throw Error("The page has no scroll element");
    }
    const PixelPoint size{lookup.Element->ScrollWidth(), lookup.Element->ScrollHeight()};
    const RasterImage image = RenderWholePage(browser, size);
    const double captureMs = MillisecondsSince(captureStart);

    std::printf("load_ms %.1f capture_ms %.1f size %dx%d", loadMs, captureMs, image.Width(), image.Height());
    if (argc == 6) {
        const int x = std::stoi(argv[4]);
        const int y = std::stoi(argv[5]);
        if (x >= 0 && y >= 0 && x < image.Width() && y < image.Height()) {
            const std::uint8_t* p = image.Pixel(x, y);
            std::printf(" pixel %d,%d,%d", p[2], p[1], p[0]);
        }
    }
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    try {
        return Run(argc, argv);
    } catch (const std::exception& failure) {
        std::cerr << "quoralt-bench-capture: " << failure.what() << "\n";
        return 1;
    }
}
