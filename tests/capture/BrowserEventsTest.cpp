#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <future>

#include "capture/MainLoopWait.h"
#include "image/Error.h"
#include "tests/capture/BrowserTestKit.h"
#include "tests/capture/LoopbackServer.h"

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
    BrowserEvents()
        : server_([this](const std::string& path, int connection) { Serve(path, connection); }) {}

    ~BrowserEvents() override { releaseSlow_.set_value(); }

    void Serve(const std::string& path, int connection) {
        if (path == "/redirect") {
            LoopbackServer::Respond(connection, "302 Found", "text/html", "", "Location: /page\r\n");
        } else if (path == "/slow") {
            LoopbackServer::Send(connection,
                                 "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                                 "<!DOCTYPE html><title>Slow</title><p>first part</p>" +
                                     std::string(2048, ' '));
            try {
                slowSent_.set_value();
            } catch (const std::future_error&) {
                // asked for again: already told
            }
            released_.wait_for(std::chrono::seconds(30));
            LoopbackServer::Send(connection, "<p>last part</p>");
        } else {
            LoopbackServer::Respond(connection, "200 OK", "text/html",
                                    "<!DOCTYPE html><title>Page</title><p>" + path + "</p>");
        }
    }

    LoopbackServer server_;
    BrowserWindow window_;
    std::promise<void> slowSent_;
    std::promise<void> releaseSlow_;
    std::shared_future<void> released_ = releaseSlow_.get_future().share();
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

struct ReentryProbe {
    WebBrowser* Browser;
    std::string Failure;
    bool InsideWait = false;
};

TEST_F(BrowserEvents, SynchronousCallInsideAWaitIsRefused) {
    ASSERT_FALSE(window_.Load(server_.Url("/page")).empty());
    ReentryProbe probe{&window_.Browser, {}, false};
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* p = static_cast<ReentryProbe*>(data);
            p->InsideWait = p->Browser->IsBusy();
            try {
                p->Browser->EvaluateScript("1");
            } catch (const Error& failure) {
                p->Failure = failure.what();
            }
            return G_SOURCE_REMOVE;
        },
        &probe);
    // Keep the page busy long enough for the idle callback to run inside the wait.
    EXPECT_EQ(window_.Browser.EvaluateScript("(() => { const t = Date.now(); while (Date.now() - t < 100); return 7; })()"),
              "7");
    EXPECT_TRUE(probe.InsideWait);
    EXPECT_EQ(probe.Failure, "The browser is busy");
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
    window_.Browser.EvaluateScript("(() => { const t = Date.now(); while (Date.now() - t < 150); return 1; })()");
    EXPECT_EQ(probe.Closes, 0);
    ASSERT_TRUE(window_.WaitUntil([&] { return probe.Closes == 1; }, std::chrono::seconds(5)));
    EXPECT_FALSE(probe.ClosedInsideWait);
}

TEST_F(BrowserEvents, FailuresAreReported) {
    EXPECT_THROW(window_.Browser.GoBack(), Error);
    EXPECT_THROW(window_.Browser.GoForward(), Error);
    ASSERT_FALSE(window_.Load(server_.Url("/page")).empty());
    EXPECT_THROW(window_.Browser.EvaluateScript("(() => { const t = Date.now(); while (Date.now() - t < 1500); })()",
                                                std::chrono::milliseconds(300)),
                 Error);
    EXPECT_THROW(window_.Browser.EvaluateScript("no_such_function()"), Error);
}

}  // namespace
}  // namespace quoralt
