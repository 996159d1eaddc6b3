#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <future>

#include "base/Error.h"
#include "capture/MainLoopWait.h"
#include "tests/capture/BrowserTestKit.h"
#include "tests/support/LoopbackServer.h"

namespace quoralt {
namespace {

using testing::BrowserWindow;
using testing::LoopbackServer;
using Events = std::vector<std::string>;

// A normal load: the document's transfer, then the page's content.
Events PageEvents(const std::string& address) {
    return {"begin", "complete", "begin", "complete", "document " + address};
}

Events Joined(std::initializer_list<Events> parts) {
    Events all;
    for (const Events& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class BrowserEvents : public ::testing::Test {
protected:
    BrowserEvents() : server_([this](const std::string& path, int connection) { Serve(path, connection); }) {}

    ~BrowserEvents() override { releaseSlow_.set_value(); }

    void Serve(const std::string& path, int connection) {
        if (path == "/redirect") {
            LoopbackServer::Respond(connection, "302 Found", "text/html", "", "Location: /page\r\n");
        } else if (path == "/slow" || path == "/slow-leaving") {
            // The leaving page sends itself to /next while it still streams.
            const std::string leave =
                path == "/slow-leaving"
                    ? "<script>setTimeout(() => { location.href = '/next'; }, 300)</script>"
                    : "";
            LoopbackServer::Send(connection,
                                 "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                                 "<!DOCTYPE html><title>Slow</title><p>first part</p>" +
                                     leave + std::string(2048, ' '));
            try {
                slowSent_.set_value();
            } catch (const std::future_error&) {
                // asked for again: already told
            }
            released_.wait_for(std::chrono::seconds(30));
            LoopbackServer::Send(connection, "<p>last part</p>");
        } else if (path.rfind("/titled/", 0) == 0) {
            LoopbackServer::Respond(connection, "200 OK", "text/html",
                                    "<!DOCTYPE html><title>" + path.substr(8) + "</title><p>titled</p>");
        } else if (path == "/untitled") {
            LoopbackServer::Respond(connection, "200 OK", "text/html", "<!DOCTYPE html><p>no title</p>");
        } else if (path == "/script-title") {
            LoopbackServer::Respond(
                connection, "200 OK", "text/html",
                "<!DOCTYPE html><script>document.title = 'Set by script';</script><p>x</p>");
        } else if (path == "/leaving") {
            // Sends itself to /next as soon as it has loaded.
            LoopbackServer::Respond(
                connection, "200 OK", "text/html",
                "<!DOCTYPE html><title>Leaving</title><script>onload = () => setTimeout(() => "
                "{ location.href = '/next'; }, 0);</script><p>x</p>");
        } else {
            LoopbackServer::Respond(connection, "200 OK", "text/html",
                                    "<!DOCTYPE html><title>Page</title><p>" + path + "</p>");
        }
    }

    BrowserWindow window_;
    std::promise<void> slowSent_;
    std::promise<void> releaseSlow_;
    std::shared_future<void> released_ = releaseSlow_.get_future().share();
    // Last, so it stops (and its threads leave Serve) before the promises above go.
    LoopbackServer server_;
};

struct LoadCase {
    const char* Name;
    std::string Address;    // what is asked for
    std::string Completed;  // the address the document completion carries
    Events Before;          // events before the completed document's own
};

// Each case is followed by a plain page: its events directly after the
// case's own show that nothing stray came in between.
TEST_F(BrowserEvents, OrderForEachKindOfLoad) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/";
    const std::string blocked = "http://127.0.0.1:9/";
    const std::vector<LoadCase> cases = {
        {"normal page", server_.Url("/page"), server_.Url("/page"), {}},
        {"redirect", server_.Url("/redirect"), server_.Url("/page"), {}},
        // The failed transfer, then WebKit's error page as a document of its own.
        {"refused connection", refused, refused, {"begin", "complete"}},
        // WebKit shows about:blank without an error; an error page replaces it.
        {"blocked port", blocked, blocked, {"begin", "complete", "begin", "complete"}},
    };
    const std::string next = server_.Url("/next");
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        window_.Events.clear();
        EXPECT_EQ(window_.Load(c.Address), c.Completed);
        EXPECT_EQ(window_.Browser.LocationURL(), c.Completed);
        EXPECT_EQ(window_.Load(next), next);
        EXPECT_EQ(window_.Events, Joined({c.Before, PageEvents(c.Completed), PageEvents(next)}));
    }
}

TEST_F(BrowserEvents, SlowPageShowsACompletedTransferWhileItStreams) {
    const std::string slow = server_.Url("/slow");
    window_.Browser.Navigate(slow);
    auto sent = slowSent_.get_future();
    ASSERT_TRUE(window_.WaitUntil([&] { return window_.Events.size() >= 3; }));
    EXPECT_EQ(sent.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(window_.Events, (Events{"begin", "complete", "begin"}));
    // The title is known while the page still streams.
    EXPECT_TRUE(window_.WaitUntil([&] { return window_.Browser.LocationName() == "Slow"; }));
    EXPECT_EQ(window_.Events.size(), 3u);
    releaseSlow_.set_value();
    releaseSlow_ = std::promise<void>();
    ASSERT_TRUE(window_.WaitUntil([&] { return window_.DocumentEventAfter(0) >= 0; }));
    EXPECT_EQ(window_.Load(server_.Url("/next")), server_.Url("/next"));
    EXPECT_EQ(window_.Events, Joined({PageEvents(slow), PageEvents(server_.Url("/next"))}));
}

TEST_F(BrowserEvents, StopWhileStreamingCompletesThePartialDocument) {
    const std::string slow = server_.Url("/slow");
    window_.Browser.Navigate(slow);
    ASSERT_TRUE(window_.WaitUntil([&] { return window_.Events.size() >= 3; }));
    window_.Browser.Stop();
    ASSERT_TRUE(window_.WaitUntil([&] { return window_.DocumentEventAfter(0) >= 0; }));
    EXPECT_EQ(window_.Events, PageEvents(slow));
}

struct CutShortCase {
    const char* Name;
    std::string Streaming;           // the page that is still loading
    std::function<void()> CutShort;  // the newer navigation; none when the page leaves by itself
    std::string Completed;           // the one document that completes
};

// A committed page that still streams is cut short by a newer navigation: its
// load ends, but only the newer page completes a document. A plain page after
// each case shows that nothing stray came in between.
TEST_F(BrowserEvents, ALoadCutShortByANewerNavigationCompletesNoDocument) {
    WebBrowser& browser = window_.Browser;
    const std::string next = server_.Url("/next");
    const std::string previous = server_.Url("/page");
    const std::vector<CutShortCase> cases = {
        {"another address", "/slow", [&] { browser.Navigate(next); }, next},
        // Not taken for a refused address: about:blank is what was asked for.
        {"about:blank", "/slow", [&] { browser.Navigate("about:blank"); }, "about:blank"},
        {"back", "/slow", [&] { browser.GoBack(); }, previous},
        {"the page itself", "/slow-leaving", nullptr, next},
    };
    const std::string after = server_.Url("/after");
    ASSERT_EQ(window_.Load(previous), previous);
    for (const CutShortCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Completed == previous) {
            ASSERT_EQ(window_.Load(previous), previous);
        }
        window_.Events.clear();
        browser.Navigate(server_.Url(c.Streaming));
        // Committed, with its first part shown.
        ASSERT_TRUE(window_.WaitUntil(
            [&] { return window_.Events.size() >= 3 && browser.LocationName() == "Slow"; }));
        if (c.CutShort) {
            c.CutShort();
        }
        ASSERT_TRUE(window_.WaitUntil([&] { return window_.DocumentEventAfter(0) >= 0; }));
        EXPECT_EQ(browser.LocationURL(), c.Completed);
        EXPECT_EQ(window_.Load(after), after);
        EXPECT_EQ(
            window_.Events,
            Joined({{"begin", "complete", "begin", "complete"}, PageEvents(c.Completed), PageEvents(after)}));
    }
}

TEST_F(BrowserEvents, TheTitleIsKnownWhenTheDocumentCompletes) {
    std::vector<std::string> titles;
    window_.Browser.signal_document_complete().connect(
        [&](const std::string&) { titles.push_back(window_.Browser.LocationName()); });
    // WebKit tells a title only after the page finished; a few in a row make a late one show.
    std::vector<std::pair<std::string, std::string>> pages = {{"/untitled", ""},
                                                              {"/script-title", "Set by script"}};
    for (int i = 1; i <= 8; ++i) {
        pages.push_back({"/titled/Page" + std::to_string(i), "Page" + std::to_string(i)});
    }
    pages.push_back({"/untitled", ""});
    std::vector<std::string> expected;
    for (const auto& [path, title] : pages) {
        ASSERT_EQ(window_.Load(server_.Url(path)), server_.Url(path));
        expected.push_back(title);
    }
    EXPECT_EQ(titles, expected);
}

TEST_F(BrowserEvents, EventsDuringACaptureWaitUntilItEnds) {
    const std::string page = server_.Url("/page");
    {
        CaptureLock lock = window_.Browser.LockForCapture();
        EXPECT_TRUE(window_.Browser.IsBusy());
        window_.Browser.Navigate(page);
        WebKitWebView* view = window_.Browser.View();
        ASSERT_TRUE(window_.WaitUntil([&] { return !webkit_web_view_is_loading(view); }));
        // Script still runs while events are held back.
        EXPECT_EQ(window_.Browser.EvaluateScript("document.title"), "Page");
        EXPECT_TRUE(window_.Events.empty());
    }
    EXPECT_FALSE(window_.Browser.IsBusy());
    ASSERT_TRUE(window_.WaitUntil([&] { return window_.DocumentEventAfter(0) >= 0; }));
    EXPECT_EQ(window_.Events, PageEvents(page));
}

// A page that completes during a capture and leaves before the capture ends:
// only the page it went to completes.
TEST_F(BrowserEvents, ADocumentLeftDuringACaptureIsNotReported) {
    const std::string next = server_.Url("/next");
    {
        CaptureLock lock = window_.Browser.LockForCapture();
        window_.Browser.Navigate(server_.Url("/leaving"));
        WebKitWebView* view = window_.Browser.View();
        ASSERT_TRUE(window_.WaitUntil(
            [&] { return window_.Browser.LocationURL() == next && !webkit_web_view_is_loading(view); }));
        EXPECT_TRUE(window_.Events.empty());
    }
    ASSERT_TRUE(window_.WaitUntil([&] { return window_.DocumentEventAfter(0) >= 0; }));
    EXPECT_EQ(window_.Load(server_.Url("/after")), server_.Url("/after"));
    EXPECT_EQ(window_.Events, Joined({{"begin", "complete", "begin", "complete"},
                                      PageEvents(next),
                                      PageEvents(server_.Url("/after"))}));
}

struct ReentryProbe {
    WebBrowser* Browser;
    std::string Failure;
    bool InsideWait = false;
    std::string Title;
};

TEST_F(BrowserEvents, SynchronousCallInsideAWaitIsRefused) {
    ASSERT_FALSE(window_.Load(server_.Url("/page")).empty());
    ReentryProbe probe{&window_.Browser, {}, false, {}};
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* p = static_cast<ReentryProbe*>(data);
            p->InsideWait = p->Browser->IsBusy();
            p->Title = p->Browser->LocationName();  // never waits, so it works in here too
            try {
                p->Browser->EvaluateScript("1");
            } catch (const Error& failure) {
                p->Failure = failure.what();
            }
            return G_SOURCE_REMOVE;
        },
        &probe);
    // Keep the page busy long enough for the idle callback to run inside the wait.
    EXPECT_EQ(window_.Browser.EvaluateScript(
                  "(() => { const t = Date.now(); while (Date.now() - t < 100); return 7; })()"),
              "7");
    EXPECT_TRUE(probe.InsideWait);
    EXPECT_EQ(probe.Failure, "The browser is busy");
    EXPECT_EQ(probe.Title, "Page");
}

TEST_F(BrowserEvents, UserInputDuringAWaitIsDeliveredAfterIt) {
    ASSERT_FALSE(window_.Load(server_.Url("/page")).empty());
    struct Probe {
        GdkWindow* Target;
        int Closes = 0;
        bool ClosedInsideWait = false;
        WebBrowser* Browser;
    } probe{window_.Window.get_window()->gobj(), 0, false, &window_.Browser};
    window_.Window.signal_delete_event().connect([&probe](GdkEventAny*) {
        ++probe.Closes;
        probe.ClosedInsideWait = probe.Browser->IsBusy();
        return true;  // keep the window
    });
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* p = static_cast<Probe*>(data);
            GdkEvent* event = gdk_event_new(GDK_DELETE);
            event->any.window = GDK_WINDOW(g_object_ref(p->Target));
            gdk_event_put(event);
            gdk_event_free(event);
            return G_SOURCE_REMOVE;
        },
        &probe);
    window_.Browser.EvaluateScript(
        "(() => { const t = Date.now(); while (Date.now() - t < 150); return 1; })()");
    EXPECT_EQ(probe.Closes, 0);
    ASSERT_TRUE(window_.WaitUntil([&] { return probe.Closes == 1; }, std::chrono::seconds(5)));
    EXPECT_FALSE(probe.ClosedInsideWait);
}

TEST_F(BrowserEvents, FailuresAreReported) {
    EXPECT_THROW(window_.Browser.GoBack(), Error);
    EXPECT_THROW(window_.Browser.GoForward(), Error);
    ASSERT_FALSE(window_.Load(server_.Url("/page")).empty());
    EXPECT_THROW(
        window_.Browser.EvaluateScript("(() => { const t = Date.now(); while (Date.now() - t < 1500); })()",
                                       std::chrono::milliseconds(300)),
        Error);
    EXPECT_THROW(window_.Browser.EvaluateScript("no_such_function()"), Error);
}

}  // namespace
}  // namespace quoralt
