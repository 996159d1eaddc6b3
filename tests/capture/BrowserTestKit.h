#pragma once

#include <gtkmm/window.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "capture/WebBrowser.h"
#include "image/RasterImage.h"

namespace quoralt::testing {

// A shown window holding one browser, with every browser event recorded as
// "begin", "complete" or "document <address>".
class BrowserWindow {
public:
    BrowserWindow(int width = 800, int height = 600);
    ~BrowserWindow();

    WebBrowser Browser;
    Gtk::Window Window;
    std::vector<std::string> Events;

    // Runs the main loop until done() or the limit; returns done().
    bool WaitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Navigates and waits for the next document completion; returns its address.
    std::string Load(const std::string& address);
    // Index of the first recorded document completion at or after start, or -1.
    int DocumentEventAfter(std::size_t start) const;
};

// The surface's pixels (device pixels, laid on white) as an image of its size.
RasterImage SurfaceToImage(const Cairo::RefPtr<Cairo::ImageSurface>& surface);

// A page width x height pixels of horizontal bands, each bandHeight high in
// its own colour, with text spread across it. Without a doctype when quirks.
std::string BandsPage(int width, int height, int bandHeight, bool quirks = false);
// Colour of band i as blue, green, red.
std::array<std::uint8_t, 3> BandColour(int band);

}  // namespace quoralt::testing
