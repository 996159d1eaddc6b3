/*
 * Gives tests a live WebKit view in a shown GTK window, plus pages and images to check captures
 * against. Signal handlers append to one event log while the main loop is pumped. Loading a page
 * notes the log's length, navigates, and pumps until a completion appears past that mark. The page
 * builder takes its colours from the same function that tests can call, so the colour expected in
 * a band can be worked out.
 */
#include "tests/capture/BrowserTestKit.h"

#include <webkit2/webkit2.h>

#include <cstdio>

#include "capture/BitmapCopy.h"
#include "capture/WebKitDocument.h"

namespace quoralt::testing {

BrowserWindow::BrowserWindow(int width, int height) {
    Window.set_default_size(width, height);
    Window.add(Browser.Widget());
    Window.show_all();
    Browser.signal_download_begin().connect([this] { Events.push_back("begin"); });
    Browser.signal_download_complete().connect([this] { Events.push_back("complete"); });
    Browser.signal_document_complete().connect(
        [this](const std::string& address) { Events.push_back("document " + address); });
    // The view must have its size before anything is measured.
    WaitUntil([this] { return Browser.Widget().get_mapped() && Browser.Widget().get_allocated_width() > 1; },
              std::chrono::seconds(5));
}

// Detaches the browser's widget while both still exist: Window is declared after Browser, so it is
// destroyed first.
BrowserWindow::~BrowserWindow() { Window.remove(); }

bool BrowserWindow::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // A plain loop, as the program's own message loop: input is dispatched.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // Does not block, so the deadline is still checked when no event comes; the sleep keeps an
        // idle wait from spinning.
        if (!g_main_context_iteration(nullptr, FALSE)) {
            g_usleep(2000);
        }
    }
    return done();
}

int BrowserWindow::DocumentEventAfter(std::size_t start) const {
    for (std::size_t i = start; i < Events.size(); ++i) {
        if (Events[i].rfind("document ", 0) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string BrowserWindow::Load(const std::string& address) {
    // Taken before navigating, so a completion logged by an earlier load is not mistaken for this
    // one.
    const std::size_t start = Events.size();
    Browser.Navigate(address);
    if (!WaitUntil([&] { return DocumentEventAfter(start) >= 0; })) {
        return {};
    }
    return Events[static_cast<std::size_t>(DocumentEventAfter(start))].substr(9);
}

RasterImage SurfaceToImage(const Cairo::RefPtr<Cairo::ImageSurface>& surface) {
    // The copy starts at (2, 2), so the canvas is two pixels larger each way: 100 x 50 needs 102 x
    // 52.
    RasterImage painted(surface->get_width() + 2, surface->get_height() + 2);
    PaintSnapshot(surface, 1.0, painted);
    RasterImage image(surface->get_width(), surface->get_height());
    CopyRect(painted, 2, 2, image.Width(), image.Height(), image, 0, 0);
    return image;
}

// The remainders keep each channel at 239 or less, so the casts lose nothing; band 1 gives 93,
// 127, 51.
std::array<std::uint8_t, 3> BandColour(int band) {
    return {static_cast<std::uint8_t>(40 + band * 53 % 200), static_cast<std::uint8_t>(30 + band * 97 % 210),
            static_cast<std::uint8_t>(20 + band * 31 % 220)};
}

std::string BandsPage(int width, int height, int bandHeight, bool quirks) {
    std::string html =
        std::string(quirks ? "" : "<!DOCTYPE html>") +
        "<html><head><meta charset=\"utf-8\"><title>Bands</title><style>"
        "html,body{margin:0;padding:0}div{overflow:hidden;white-space:nowrap;font:16px sans-serif}"
        "span{display:inline-block;width:250px}</style></head><body>";
    // The last band takes the rest: height 250 in bands of 100 gives 100, 100 and 50. bandHeight
    // must be above zero, or top would not advance.
    for (int top = 0, band = 0; top < height; top += bandHeight, ++band) {
        const auto colour = BandColour(band);
        char style[160];
        // CSS wants red first and the array holds blue first, hence the reversed indexes.
        std::snprintf(style, sizeof style, "width:%dpx;height:%dpx;background:rgb(%d,%d,%d)", width,
                      std::min(bandHeight, height - top), colour[2], colour[1], colour[0]);
        html += "<div style=\"" + std::string(style) + "\">";
        for (int x = 0; x + 250 <= width; x += 250) {
            html += "<span>Band " + std::to_string(band) + " at " + std::to_string(x) + "</span>";
        }
        html += "</div>";
    }
    return html + "</body></html>";
}

}  // namespace quoralt::testing
