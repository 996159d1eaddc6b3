/*
 * Turns each requested path into an HTTP answer for the grab tests, either a generated page or a
 * deliberately awkward one that stalls, blocks or drops the request. The server's handler calls
 * Serve, which first looks for a page added by a test and then goes through the built-in paths.
 * Generated pages start in BandsPage, and WithFixedBox can splice a box into that markup. Tests
 * and handlers share the added pages and the sets of served and flaky paths, guarded by one mutex.
 * In GrabPages the server is the last member, so it is built after that state and destroyed before
 * it.
 */
#include "tests/grab/GrabPages.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace quoralt::grabtest {
namespace {

using testing::LoopbackServer;

void Respond(int connection, const std::string& status, const std::string& body) {
    LoopbackServer::Respond(connection, status, "text/html; charset=utf-8", body);
}

// Sends raw text, so callers write their own status line and headers. The streaming loops use the
// result to stop once a send fails.
bool SendAll(int connection, const std::string& text) { return LoopbackServer::Send(connection, text); }

constexpr const char* SignInPage =
    "<!DOCTYPE html><html><head><title>Sign in</title></head><body><p>Please sign in</p></body></html>";

}  // namespace

// Works by text insertion: the page must contain a literal "</style>", a "<body>" without
// attributes and "</body>", as BandsPage output does. A kind that matches no entry returns the
// page unchanged.
std::string WithFixedBox(std::string page, const std::string& kind) {
    struct Box {
        const char* Kind;
        const char* Css;
        const char* Html;
    };
    // In "transformed", the section's transform makes it the containing block of the fixed aside,
    // so the aside scrolls with the page and sits at top 900 + 10 = 910, left 60 + 10 = 70. The
    // "twocolumns" markup leaves main and section open on purpose.
    static const Box boxes[] = {
        {"header", "header{position:fixed;top:0;left:0;width:100%;height:60px;background:#c33}",
         "<header>Header</header>"},
        {"ribbon",
         "aside{position:fixed;top:24px;right:-44px;width:180px;height:30px;background:#393;"
         "transform:rotate(45deg)}",
         "<aside>Ribbon</aside>"},
        {"sidebar", "nav{position:fixed;top:0;left:0;width:120px;height:100%;background:#339}",
         "<nav>Menu</nav>"},
        {"bottom", "footer{position:fixed;bottom:0;left:0;right:0;height:50px;background:#963}",
         "<footer>Bar</footer>"},
        {"sticky", "header{position:sticky;top:0;height:40px;background:#c6c;z-index:2}",
         "<header>Sticky</header>"},
        {"twocolumns",
         "main{display:flex}nav{position:sticky;top:0;align-self:flex-start;width:150px;height:300px;"
         "background:#6cc}",
         "<main><nav>Contents</nav><section>"},
        {"transformed",
         "section{transform:translateX(0);position:absolute;top:900px;left:60px}"
         "aside{position:fixed;top:10px;left:10px;width:100px;height:50px;background:#f0f}",
         "<section><aside>Inside</aside></section>"},
    };
    for (const Box& box : boxes) {
        if (kind == box.Kind) {
            page.insert(page.find("</style>"), box.Css);
            // The 6 is the length of "<body>", so the box becomes the first thing in the body. The
            // search runs after the CSS went in, because that insertion shifted the position.
            page.insert(page.find("<body>") + 6, box.Html);
            if (kind == "twocolumns") {
                // Closes the tags left open by the box, so the bands end up inside the section, as
                // the second column.
                page.insert(page.find("</body>"), "</section></main>");
            }
        }
    }
    return page;
}

void BandColour(int band, unsigned char bgr[3]) {
    // The remainder is taken before the offset is added, which keeps blue in 30 to 229, green in
    // 40 to 229 and red in 20 to 239 for bands from 0 up. Band 3 gives blue 30 + 13 = 43, green 40
    // + 149 = 189 and red 20 + 111 = 131.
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
    // The last band is cut to what remains: height 1200 gives bands of 500, 500 and 200. A height
    // of zero or less gives an empty body.
    for (int top = 0, band = 0; top < height; top += BandHeight, ++band) {
        unsigned char c[3];
        BandColour(band, c);
        char style[128];
        // CSS wants red first while the array holds blue first, hence the reversed indexes.
        std::snprintf(style, sizeof style, "width:%dpx;height:%dpx;background:rgb(%d,%d,%d)", width,
                      std::min(BandHeight, height - top), c[2], c[1], c[0]);
        html += "<div style=\"" + std::string(style) + "\">";
        // Only labels that fit whole are written: width 640 gets them at 0 and 300, and a width
        // below 300 gets none.
        for (int x = 0; x + 300 <= width; x += 300) {
            html += "<span>Band " + std::to_string(band) + " / " + std::to_string(x) + "</span>";
        }
        html += "</div>";
    }
    return html + "</body></html>";
}

void GrabPages::AddPage(const std::string& path, std::string html, std::chrono::milliseconds delay) {
    const std::lock_guard<std::mutex> lock(addedMutex_);
    // Adding the same path again replaces its page and delay. A request already being answered
    // keeps the copy it took.
    added_[path] = AddedPage{std::move(html), delay};
}

bool GrabPages::Served(const std::string& path) {
    const std::lock_guard<std::mutex> lock(addedMutex_);
    return served_.count(path) != 0;
}

void GrabPages::Serve(const std::string& path, int connection) {
    std::optional<AddedPage> page;
    {
        // The lock covers only the bookkeeping and the copy, so a delayed answer doesn't block
        // AddPage, Served or other requests. The path is recorded before anything is sent, so
        // Served can be true while the answer is still pending, and also for paths that end in a
        // 404.
        const std::lock_guard<std::mutex> lock(addedMutex_);
        served_.insert(path);
        if (const auto found = added_.find(path); found != added_.end()) {
            page = found->second;
        }
    }
    // Added pages come first and can therefore replace a built-in path. If Linger returns false
    // during the delay, nothing is sent.
    if (page) {
        if (page->Delay == std::chrono::milliseconds::zero() ||
            server_.Linger(connection, static_cast<int>(page->Delay.count()))) {
            Respond(connection, "200 OK", page->Html);
        }
        return;
    }
    int width = 0;
    int height = 0;
    char kind[32] = {};
    if (std::sscanf(path.c_str(), "/bands/%dx%d", &width, &height) == 2) {
        Respond(connection, "200 OK", BandsPage(width, height));
    } else if (std::sscanf(path.c_str(), "/fixed/%31[a-z]/%dx%d", kind, &width, &height) == 3) {
        Respond(connection, "200 OK", WithFixedBox(BandsPage(width, height), kind));
    } else if (path == MembersPath) {
        // A substring match, so the cookie is found among others, as in "a=1; member=yes". The
        // user agent below must match exactly.
        const bool signedIn =
            LoopbackServer::RequestHeader("Cookie").find(MembersCookie) != std::string::npos;
        Respond(connection, signedIn ? "200 OK" : "403 Forbidden",
                signedIn ? BandsPage(MembersWidth, MembersHeight) : SignInPage);
    } else if (path == AgentPath) {
        const bool known = LoopbackServer::RequestHeader("User-Agent") == KnownAgent;
        Respond(connection, known ? "200 OK" : "403 Forbidden",
                known ? BandsPage(MembersWidth, MembersHeight) : SignInPage);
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
    } else if (path == "/arriving") {
        // WebKit commits a page only after its first kilobyte or so; the padding is in the
        // head. Without a charset its decoder would hold back the whole head.
        if (!SendAll(connection,
                     "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                     "<!DOCTYPE html><html><head><meta "
                     "charset=\"utf-8\"><title>Arriving</title><style>html{background:rgb(" +
                         std::to_string(ArrivingColour[0]) + "," + std::to_string(ArrivingColour[1]) + "," +
                         std::to_string(ArrivingColour[2]) + ")}</style><!--" + std::string(2048, '.') +
                         "-->\n")) {
            return;
        }
        // Meta elements are valid in the head, so the parser stays there and no body begins.
        while (server_.Linger(connection, 500) &&
               SendAll(connection, "<meta name=\"line\" content=\"more\">\n")) {
        }
    } else if (path == "/dialogs") {
        // The title ends up as "yes" or "no", recording how the confirm was answered. The
        // 3000-pixel height gives the page room to scroll and so to raise the second alert.
        Respond(
            connection, "200 OK",
            "<!DOCTYPE html><html><head><title>Asking</title></head><body style=\"margin:0;height:3000px\">"
            "<script>alert('hello'); document.title = confirm('sure?') ? 'yes' : 'no';"
            "addEventListener('scroll', () => alert('scrolled'));</script><div>Dialogs</div></body></html>");
    } else if (path == "/download") {
        // Content-Length must equal the four body bytes. The text is built from a C string, so a
        // zero byte in it would cut the body short.
        SendAll(connection,
                "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 4\r\n"
                "Connection: close\r\n\r\nPK\x03\x04");
    } else if (path == "/frozen") {
        // Loads, then its script never returns: the page's process answers nothing more.
        Respond(connection, "200 OK",
                "<!DOCTYPE html><html><head><title>Frozen</title></head><body style=\"height:3000px\">"
                "<script>addEventListener('load', () => setTimeout(() => { for (;;) {} }, 0));</script>"
                "<h1>Frozen</h1></body></html>");
    } else if (path == "/busy") {
        // Its script never yields while it loads: the load never completes.
        Respond(connection, "200 OK",
                "<!DOCTYPE html><html><head><title>Busy</title></head><body>"
                "<p>Before the loop</p><script>for (;;) {}</script><p>Never</p></body></html>");
    } else if (path.rfind("/redirect/", 0) == 0) {
        // Skips the 10 characters of "/redirect/", so "/redirect/a" leads to "/page/a".
        SendAll(connection, "HTTP/1.1 302 Found\r\nLocation: /page/" + path.substr(10) +
                                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else if (path.rfind("/flaky/", 0) == 0) {
        // The first request is dropped unanswered, as by a server that was briefly away.
        bool seen = false;
        {
            const std::lock_guard<std::mutex> lock(addedMutex_);
            // The insert succeeds only for a path not seen before, so each flaky path drops its
            // own first request.
            seen = !flakySeen_.insert(path).second;
        }
        if (seen) {
            Respond(connection, "200 OK",
                    "<!DOCTYPE html><html><head><title>Flaky</title></head><body style=\"background:#36a\">"
                    "<h1>Back</h1></body></html>");
        }
    } else if (path == "/blank") {
        Respond(connection, "200 OK",
                "<!DOCTYPE html><html><head><title>Blank</title></head><body></body></html>");
    } else if (path == "/silent") {
        // Holds the connection without sending a byte until Linger returns false.
        while (server_.Linger(connection, 1000)) {
        }
    } else if (!path.empty()) {
        Respond(connection, "404 Not Found", "<!DOCTYPE html><title>Missing</title><p>Not here</p>");
    }
}

}  // namespace quoralt::grabtest
