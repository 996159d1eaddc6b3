// Cookie pop-ups of four consent managers, the managers' own files served on
// 127.0.0.1: answered with "reject all", the capture equals the page without the
// manager, and the manager itself stores the refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "capture/PagePreparation.h"
#include "capture/WholePageCapture.h"
#include "tests/capture/BrowserTestKit.h"
#include "tests/support/LoopbackServer.h"

namespace quoralt {
namespace {

using testing::BrowserWindow;
using testing::LoopbackServer;

const std::string ConsentFiles = std::string(QUORALT_TEST_DATA_DIR) + "/consent";

struct Manager {
    const char* Name;
    // What goes into the page's head to start the manager.
    const char* Setup;
    // Part of document.cookie once the manager has stored a refusal.
    const char* StoredRefusal;
};

const Manager Managers[] = {
    // A box in the corner and a dark layer over the whole page that blocks it.
    {"vanilla-cookieconsent",
     R"(<link rel="stylesheet" href="/consent/vanilla-cookieconsent/cookieconsent.css">
<script src="/consent/vanilla-cookieconsent/cookieconsent.umd.js"></script>
<script>window.addEventListener('DOMContentLoaded', () => CookieConsent.run({
  disablePageInteraction: true,
  categories: { necessary: { enabled: true, readOnly: true }, analytics: {} },
  language: { default: 'en', translations: { en: {
    consentModal: { title: 'We use cookies', description: 'Choose what we may store.',
                    acceptAllBtn: 'Accept all', acceptNecessaryBtn: 'Reject all',
                    showPreferencesBtn: 'Manage preferences' },
    preferencesModal: { title: 'Preferences', acceptAllBtn: 'Accept all',
                        acceptNecessaryBtn: 'Reject all', savePreferencesBtn: 'Save', sections: [] } } } }
}));</script>)",
     "cc_cookie=%7B%22categories%22%3A%5B%22necessary%22%5D%2C"},
    // Osano's cookieconsent as an opt-in bar along the bottom.
    {"cookieconsent",
     R"(<link rel="stylesheet" href="/consent/cookieconsent/cookieconsent.min.css">
<script src="/consent/cookieconsent/cookieconsent.min.js"></script>
<script>window.addEventListener('load', () => window.cookieconsent.initialise({
  type: 'opt-in', revokable: false,
  palette: { popup: { background: '#252e39' }, button: { background: '#14a7d0' } },
  content: { message: 'This site uses cookies.', deny: 'Decline', allow: 'Allow cookies' }
}));</script>)",
     "cookieconsent_status=deny"},
    {"klaro",
     R"(<script>var klaroConfig = { testing: false, elementID: 'klaro', storageMethod: 'cookie',
  cookieName: 'klaro', mustConsent: false, acceptAll: true, hideDeclineAll: false,
  translations: { en: { privacyPolicyUrl: '/privacy', consentNotice: { description: 'We use cookies.' } } },
  services: [ { name: 'analytics', title: 'Analytics', purposes: ['analytics'] } ] };</script>
<script defer src="/consent/klaro/klaro.js"></script>)",
     "klaro=%7B%22analytics%22%3Afalse%7D"},
    {"tarteaucitron",
     R"(<script src="/consent/tarteaucitron/tarteaucitron.min.js"></script>
<script>tarteaucitron.init({ privacyUrl: '', orientation: 'bottom', showIcon: true,
  iconPosition: 'BottomLeft', DenyAllCta: true, AcceptAllCta: true, highPrivacy: true,
  mandatory: true, useExternalCss: false, useExternalJs: false });
(tarteaucitron.job = tarteaucitron.job || []).push('gtag');</script>)",
     "!gtag=false"},
};

// Osano's cookieconsent again, started 2 s after the load (a tag manager's late
// start): the watch no longer holds the capture up, and must still answer it. Its
// choice goes into a cookie of its own, so a refusal stored by another test (the
// browser's cookies outlive a test) does not keep its pop-up away.
constexpr char LateManager[] = R"(<link rel="stylesheet" href="/consent/cookieconsent/cookieconsent.min.css">
<script>window.addEventListener('load', () => setTimeout(() => {
  const script = document.createElement('script');
  script.src = '/consent/cookieconsent/cookieconsent.min.js';
  script.onload = () => window.cookieconsent.initialise({
    type: 'opt-in', revokable: false, cookie: { name: 'late_consent' },
    palette: { popup: { background: '#252e39' }, button: { background: '#14a7d0' } },
    content: { message: 'This site uses cookies.', deny: 'Decline', allow: 'Allow cookies' } });
  document.head.append(script);
}, 2000));</script>)";

// A page of coloured blocks with text, and the manager's set-up in its head.
std::string ContentPage(const std::string& head) {
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Shop</title>" + head +
                       "<style>body{margin:0;font:18px sans-serif}section{height:400px;padding:20px}"
                       "</style></head><body>";
    const char* colours[] = {"#e8d0a0", "#a0c8e8", "#b8e0b0", "#e0b0c8", "#d0d0f0"};
    int index = 0;
    for (const char* colour : colours) {
        html += "<section style=\"background:" + std::string(colour) + "\"><h1>Section " +
                std::to_string(++index) + "</h1><p>Text of the page that the capture keeps.</p></section>";
    }
    return html + "</body></html>";
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return file ? text.str() : std::string();
}

std::string ContentType(const std::string& path) {
    if (path.ends_with(".js")) return "text/javascript";
    if (path.ends_with(".css")) return "text/css";
    return "text/html";
}

// A long page of lists whose markers are a picture without a size of its own, as
// documentation themes draw them: the engine places such markers by what it knows of
// the picture at its layouts, so a style sheet added while the page loads moved them.
// Each load asks for the picture by an address of its own (query), so that it comes
// from the server, not from the cache.
std::string MarkersPage(const std::string& query) {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Reference</title>"
        "<link rel=\"stylesheet\" href=\"/markers.css" +
        query + "\"></head><body>";
    for (int list = 0; list < 6; ++list) {
        for (int paragraph = 0; paragraph < 20; ++paragraph) {
            html += "<p>Paragraph before list " + std::to_string(list) + ", long enough to push it down.</p>";
        }
        html += "<ul>";
        for (int item = 0; item < 40; ++item) {
            html += "<li>Item " + std::to_string(item) + " of a long list</li>";
        }
        html += "</ul>";
    }
    return html + "</body></html>";
}

// Serves /plain (no manager), /with/NAME and the managers' files under /consent/.
void Serve(const std::string& request, int connection) {
    const std::string path = request.substr(0, request.find('?'));
    if (path.starts_with("/consent/") && path.find("..") == std::string::npos) {
        const std::string body = ReadFile(ConsentFiles + path.substr(8));
        if (!body.empty()) {
            LoopbackServer::Respond(connection, "200 OK", ContentType(path), body);
            return;
        }
    } else if (path == "/secret") {
        LoopbackServer::Respond(connection, "200 OK", "text/html",
                                "<!DOCTYPE html><title>Secret</title><script>var pageSecret = 42;</script>");
        return;
    } else if (path == "/late") {
        LoopbackServer::Respond(connection, "200 OK", "text/html", ContentPage(LateManager));
        return;
    } else if (path == "/markers") {
        LoopbackServer::Respond(connection, "200 OK", "text/html", MarkersPage(request.substr(path.size())));
        return;
    } else if (path == "/markers.css") {
        LoopbackServer::Respond(connection, "200 OK", "text/css",
                                "body{font:15px/1.4 serif;margin:20px}ul{list-style-image:url(/dot.svg" +
                                    request.substr(path.size()) + ")}");
        return;
    } else if (path == "/dot.svg") {
        LoopbackServer::Respond(connection, "200 OK", "image/svg+xml",
                                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                                "<circle cx=\"5\" cy=\"5\" r=\"5\" fill=\"#06c\"/></svg>");
        return;
    } else if (path == "/plain") {
        LoopbackServer::Respond(connection, "200 OK", "text/html", ContentPage(""));
        return;
    } else if (path.starts_with("/with/")) {
        for (const Manager& manager : Managers) {
            if (path.substr(6) == manager.Name) {
                LoopbackServer::Respond(connection, "200 OK", "text/html", ContentPage(manager.Setup));
                return;
            }
        }
    }
    LoopbackServer::Respond(connection, "404 Not Found", "text/html", "<title>Missing</title>");
}

struct Difference {
    double SameShare = 0;  // of the pixels, the share equal in both
    int Width = 0;         // of the box around every differing pixel
    int Height = 0;
};

Difference Compare(const RasterImage& a, const RasterImage& b) {
    Difference difference;
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return difference;
    }
    long long same = 0;
    int left = a.Width(), right = -1, top = a.Height(), bottom = -1;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (std::equal(a.Pixel(x, y), a.Pixel(x, y) + 3, b.Pixel(x, y))) {
                ++same;
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    difference.SameShare = static_cast<double>(same) / (static_cast<double>(a.Width()) * a.Height());
    difference.Width = right < 0 ? 0 : right - left + 1;
    difference.Height = bottom < 0 ? 0 : bottom - top + 1;
    return difference;
}

// Cookie pop-ups answered, nothing else.
PagePreparation CookiePopupsOnly() {
    PagePreparation preparation;
    preparation.AnswerCookiePopups = true;
    preparation.BlockAds = false;
    return preparation;
}

class CookiePopups : public ::testing::Test {
protected:
    RasterImage Capture(const std::string& path, PagePreparer* preparer) {
        const std::string address = server_.Url(path);
        EXPECT_EQ(window_.Load(address), address);
        if (preparer != nullptr) {
            const PreparedPage prepared = preparer->PrepareLoadedPage();
            EXPECT_EQ(prepared.CookiePopups.Answered.size(), 1u);
            EXPECT_FALSE(prepared.CookiePopups.Unfinished);
        } else {
            // Untreated, the managers put their pop-up up within a moment of the load.
            window_.WaitUntil([] { return false; }, std::chrono::milliseconds(1500));
        }
        return CaptureWholePage(window_.Browser, WholePageOptions{}).Image;
    }

    LoopbackServer server_{&Serve};
    BrowserWindow window_{1024, 700};
};

TEST_F(CookiePopups, AreAnsweredWithRejectAllAndLeaveThePageAsWithoutThem) {
    for (const Manager& manager : Managers) {
        SCOPED_TRACE(manager.Name);
        const std::string page = std::string("/with/") + manager.Name;
        const RasterImage plain = Capture("/plain", nullptr);

        // The fixture is sound: left alone, the pop-up covers a good part of the page.
        const Difference untreated = Compare(Capture(page, nullptr), plain);
        EXPECT_LT(untreated.SameShare, 0.99);

        PagePreparer preparer(window_.Browser, CookiePopupsOnly());
        const RasterImage answered = Capture(page, &preparer);
        const Difference left = Compare(answered, plain);
        EXPECT_GE(left.SameShare, 0.995);
        // What may stay is a small button to change the choice, not the pop-up.
        EXPECT_LE(left.Width, 120);
        EXPECT_LE(left.Height, 120);
        EXPECT_NE(window_.Browser.EvaluateScript("document.cookie").find(manager.StoredRefusal),
                  std::string::npos)
            << window_.Browser.EvaluateScript("document.cookie");
    }
}

TEST_F(CookiePopups, APageWithoutAManagerIsNotHeldUp) {
    PagePreparer preparer(window_.Browser, CookiePopupsOnly());
    const std::string address = server_.Url("/plain");
    ASSERT_EQ(window_.Load(address), address);
    const PreparedPage prepared = preparer.PrepareLoadedPage();
    EXPECT_FALSE(prepared.CookiePopups.Unfinished);
    EXPECT_TRUE(prepared.CookiePopups.Answered.empty());
}

TEST_F(CookiePopups, AManagerThatStartsLateIsAnsweredBeforeTheCapture) {
    PagePreparer preparer(window_.Browser, CookiePopupsOnly());
    const RasterImage plain = Capture("/plain", nullptr);
    const std::string address = server_.Url("/late");
    ASSERT_EQ(window_.Load(address), address);
    // Nothing to answer yet, and nothing waited for.
    const PreparedPage prepared = preparer.PrepareLoadedPage();
    EXPECT_TRUE(prepared.CookiePopups.Answered.empty());
    EXPECT_FALSE(prepared.CookiePopups.Unfinished);

    // The preload of a long page runs meanwhile; the manager starts during it.
    for (int tick = 0; tick < 100; ++tick) {
        if (window_.Browser.EvaluateScript("document.querySelector('.cc-window') !== null") == "true") {
            break;
        }
        window_.WaitUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    ASSERT_EQ(window_.Browser.EvaluateScript("document.querySelector('.cc-window') !== null"), "true");
    const CookiePopupOutcome late = preparer.AnswerLateCookiePopups();
    EXPECT_EQ(late.Answered.size(), 1u);
    EXPECT_FALSE(late.Unfinished);
    const Difference left = Compare(CaptureWholePage(window_.Browser, WholePageOptions{}).Image, plain);
    EXPECT_GE(left.SameShare, 0.995);
    EXPECT_LE(left.Width, 120);
    EXPECT_LE(left.Height, 120);
    EXPECT_NE(window_.Browser.EvaluateScript("document.cookie").find("late_consent=deny"), std::string::npos);
}

// The watch on a page without a manager leaves its drawing exactly as the engine's own.
TEST_F(CookiePopups, APageWithoutAManagerIsCapturedExactlyAsWithoutTheWatch) {
    const std::string address = server_.Url("/markers?plain");
    ASSERT_EQ(window_.Load(address), address);
    const RasterImage plain = CaptureWholePage(window_.Browser, WholePageOptions{}).Image;

    PagePreparer preparer(window_.Browser, CookiePopupsOnly());
    const std::string again = server_.Url("/markers?watched");
    ASSERT_EQ(window_.Load(again), again);
    EXPECT_TRUE(preparer.PrepareLoadedPage().CookiePopups.Answered.empty());
    const RasterImage watched = CaptureWholePage(window_.Browser, WholePageOptions{}).Image;
    ASSERT_GT(plain.Height(), 3000);
    const Difference difference = Compare(watched, plain);
    EXPECT_EQ(difference.SameShare, 1.0) << difference.Width << " x " << difference.Height << " px differ";
}

// Our page-process extension lets our world, and only it, ask the page's own world.
TEST_F(CookiePopups, OurWorldCanAskThePagesWorldAndThePageCannotSeeHow) {
    const std::string address = server_.Url("/secret");
    ASSERT_EQ(window_.Load(address), address);
    WebBrowser& browser = window_.Browser;
    EXPECT_EQ(browser.EvaluateInOurWorld("typeof pageSecret"), "undefined");
    EXPECT_EQ(browser.EvaluateInOurWorld("quoraltEvaluateInPage('pageSecret === 42')"), "true");
    EXPECT_EQ(browser.EvaluateInOurWorld("quoraltEvaluateInPage('pageSecret === 41')"), "false");
    // A snippet that throws comes out false instead of breaking the caller.
    EXPECT_EQ(browser.EvaluateInOurWorld("quoraltEvaluateInPage('undefinedThing.call()')"), "false");
    EXPECT_EQ(browser.EvaluateScript("typeof quoraltEvaluateInPage"), "undefined");
}

}  // namespace
}  // namespace quoralt
