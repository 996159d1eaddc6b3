#include "tests/grab/GrabPages.h"

#include <algorithm>
#include <cstdio>

namespace quoralt::grabtest {
namespace {

using testing::LoopbackServer;

void Respond(int connection, const std::string& status, const std::string& body) {
    LoopbackServer::Respond(connection, status, "text/html; charset=utf-8", body);
}

bool SendAll(int connection, const std::string& text) { return LoopbackServer::Send(connection, text); }

}  // namespace

void BandColour(int band, unsigned char bgr[3]) {
    bgr[0] = static_cast<unsigned char>(30 + band * 71 % 200);
    bgr[1] = static_cast<unsigned char>(40 + band * 113 % 190);
    bgr[2] = static_cast<unsigned char>(20 + band * 37 % 220);
}

std::string BandsPage(int width, int height) {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Bands " + std::to_string(width) + "x" +
        std::to_string(height) +
        "</title><style>html,body{margin:0;padding:0}"
        "div{overflow:hidden;white-space:nowrap;font:15px sans-serif}span{display:inline-block;width:300px}"
        "</style></head><body>";
    for (int top = 0, band = 0; top < height; top += BandHeight, ++band) {
        unsigned char c[3];
        BandColour(band, c);
        char style[128];
        std::snprintf(style, sizeof style, "width:%dpx;height:%dpx;background:rgb(%d,%d,%d)", width,
                      std::min(BandHeight, height - top), c[2], c[1], c[0]);
        html += "<div style=\"" + std::string(style) + "\">";
        for (int x = 0; x + 300 <= width; x += 300) {
            html += "<span>Band " + std::to_string(band) + " / " + std::to_string(x) + "</span>";
        }
        html += "</div>";
    }
    return html + "</body></html>";
}

void GrabPages::Serve(const std::string& path, int connection) {
    int width = 0;
    int height = 0;
    if (std::sscanf(path.c_str(), "/bands/%dx%d", &width, &height) == 2) {
        Respond(connection, "200 OK", BandsPage(width, height));
    } else if (path.rfind("/page/", 0) == 0) {
        const std::string name = path.substr(6);
        Respond(connection, "200 OK",
                "<!DOCTYPE html><html><head><title>" + name +
                    "</title></head><body style=\"background:#3a6\"><h1>" + name + "</h1></body></html>");
    } else if (path == "/stream") {
        // Headers and the start of the page at once, then a trickle that never ends.
        // WebKit commits a page only after its first kilobyte or so.
        if (!SendAll(connection,
                     "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                     "<!DOCTYPE html><html><head><title>Endless</title></head>"
                     "<body style=\"background:#c33\"><h1>Endless</h1><!--" +
                         std::string(2048, '.') + "-->\n")) {
            return;
        }
        while (server_.Linger(connection, 200) && SendAll(connection, "<!-- more -->\n")) {
        }
    } else if (path == "/dialogs") {
        Respond(
            connection, "200 OK",
            "<!DOCTYPE html><html><head><title>Asking</title></head><body style=\"margin:0;height:3000px\">"
            "<script>alert('hello'); document.title = confirm('sure?') ? 'yes' : 'no';"
            "addEventListener('scroll', () => alert('scrolled'));</script><div>Dialogs</div></body></html>");
    } else if (path == "/download") {
        SendAll(connection,
                "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 4\r\n"
                "Connection: close\r\n\r\nPK\x03\x04");
    } else if (path == "/silent") {
        while (server_.Linger(connection, 1000)) {
        }
    } else if (!path.empty()) {
        Respond(connection, "404 Not Found", "<!DOCTYPE html><title>Missing</title><p>Not here</p>");
    }
}

}  // namespace quoralt::grabtest
