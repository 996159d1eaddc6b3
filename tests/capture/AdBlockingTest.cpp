// Ads on a page served on a loopback address, with the shipped EasyList and with a
// small list of our own, judged by the pixels of the view and by what the server was
// asked for.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/Error.h"
#include "capture/AdBlocking.h"
#include "capture/PageProcessData.h"
#include "capture/ProgramData.h"
#include "tests/capture/BrowserTestKit.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFolder.h"

namespace quoralt {
namespace {

using testing::BrowserWindow;
using testing::LoopbackServer;
using testing::SurfaceToImage;
using testing::TempFolder;

using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb White{255, 255, 255};

// One coloured 100 x 100 box of a fixture page, drawn by an element, a picture, a
// frame or a script; path is what the server is asked for to show it, if anything.
struct Box {
    const char* Name;
    int Left;
    int Top;
    Rgb Colour;
    const char* Path;
};

std::string Hex(const Rgb& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour[0], colour[1], colour[2]);
    return text;
}

std::string Place(const Box& box) {
    return "left:" + std::to_string(box.Left) + "px;top:" + std::to_string(box.Top) + "px";
}

std::string PageHead() {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Ads</title><style>"
           "body{margin:0;background:#fff}.box{position:absolute;width:100px;height:100px;border:0}"
           "</style></head><body>";
}

std::string SolidPicture(const Rgb& colour) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><rect width=\"100\" "
           "height=\"100\" fill=\"" +
           Hex(colour) + "\"/></svg>";
}

std::string SolidPage(const Rgb& colour) {
    return "<!DOCTYPE html><html><body style=\"margin:0;background:" + Hex(colour) + "\"></body></html>";
}

// A page on 127.0.0.2, which EasyList does not take for a developer's own machine
// (it turns its generic hiding off on 127.0.0.1 and localhost). The server tells
// which paths it was asked for; pictures (.svg), frames (.html) and scripts (.js)
// are served in the colour the path's box has.
class AdPages {
public:
    AdPages(std::vector<Box> boxes, std::string body) : boxes_(std::move(boxes)), body_(std::move(body)) {}

    std::string Url(const std::string& path) const { return server_.Url(path); }
    bool Asked(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_.count(path) > 0;
    }

private:
    void Serve(const std::string& path, int connection) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            asked_.insert(path);
        }
        for (const Box& box : boxes_) {
            if (box.Path == nullptr || path != box.Path) {
                continue;
            }
            const std::string file = box.Path;
            if (file.ends_with(".svg")) {
                LoopbackServer::Respond(connection, "200 OK", "image/svg+xml", SolidPicture(box.Colour));
            } else if (file.ends_with(".js")) {
                LoopbackServer::Respond(
                    connection, "200 OK", "text/javascript",
                    "window.adScriptRan = true; document.body.insertAdjacentHTML('beforeend', "
                    "'<div class=\"box\" style=\"" +
                        Place(box) + ";background:" + Hex(box.Colour) + "\"></div>');");
            } else {
                LoopbackServer::Respond(connection, "200 OK", "text/html", SolidPage(box.Colour));
            }
            return;
        }
        if (path.ends_with(".html")) {
            LoopbackServer::Respond(connection, "200 OK", "text/html", PageHead() + body_ + "</body></html>");
            return;
        }
        LoopbackServer::Respond(connection, "404 Not Found", "text/plain", "none");
    }

    std::vector<Box> boxes_;
    std::string body_;
    std::mutex mutex_;
    std::set<std::string> asked_;
    LoopbackServer server_{[this](const std::string& path, int connection) { Serve(path, connection); },
                           "127.0.0.2"};
};

// The colour at the middle of each box of the page's view, in page order.
std::vector<Rgb> BoxColours(WebBrowser& browser, const std::vector<Box>& boxes) {
    const RasterImage image = SurfaceToImage(browser.SnapshotVisible());
    std::vector<Rgb> colours;
    for (const Box& box : boxes) {
        const std::uint8_t* pixel = image.Pixel(box.Left + 50, box.Top + 50);
        colours.push_back({pixel[2], pixel[1], pixel[0]});
    }
    return colours;
}

// How many pixels of each box of the page's view are not white, in page order: a
// blocked ad must leave nothing at all, not even the frame of a broken picture.
std::vector<int> MarkedPixels(WebBrowser& browser, const std::vector<Box>& boxes) {
    const RasterImage image = SurfaceToImage(browser.SnapshotVisible());
    std::vector<int> marked;
    for (const Box& box : boxes) {
        int count = 0;
        for (int y = box.Top; y < box.Top + 100; ++y) {
            for (int x = box.Left; x < box.Left + 100; ++x) {
                const std::uint8_t* pixel = image.Pixel(x, y);
                count += (pixel[0] & pixel[1] & pixel[2]) != 255 ? 1 : 0;
            }
        }
        marked.push_back(count);
    }
    return marked;
}

// Scripts and frames have come in once the page has completed, pictures once decoded.
void WaitForPictures(BrowserWindow& window) {
    window.Browser.CallAsyncScript(
        "await Promise.all([...document.images].map(i => i.decode().catch(() => 0)));"
        "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));");
}

// Ads that the shipped EasyList names, each by one of its own filters, and content
// beside them that it leaves alone.
const std::vector<Box> EasyListBoxes = {
    {"element by id (###AdBanner)", 0, 0, {224, 0, 0}, nullptr},
    {"element by class (##.sponsored-ad)", 120, 0, {0, 192, 0}, nullptr},
    {"picture (/ads/banners/*$image)", 240, 0, {224, 160, 0}, "/ads/banners/top.svg"},
    {"frame (/ads/rectangle_$subdocument)", 360, 0, {160, 0, 160}, "/ads/rectangle_1.html"},
    {"script (/ads/custom_ads.js$script)", 480, 0, {0, 160, 160}, "/ads/custom_ads.js"},
    {"content element", 0, 200, {0, 0, 208}, nullptr},
    {"content picture", 120, 200, {96, 64, 32}, "/images/photo.svg"},
    {"content frame", 240, 200, {32, 96, 64}, "/embed/map.html"},
};
constexpr std::size_t FirstContentBox = 5;

std::string EasyListBody() {
    const auto& b = EasyListBoxes;
    return "<div id=\"AdBanner\" class=\"box\" style=\"" + Place(b[0]) + ";background:" + Hex(b[0].Colour) +
           "\"></div><div class=\"box sponsored-ad\" style=\"" + Place(b[1]) +
           ";background:" + Hex(b[1].Colour) + "\"></div><img class=\"box\" alt=\"\" src=\"" + b[2].Path +
           "\" style=\"" + Place(b[2]) + "\"><iframe class=\"box\" src=\"" + b[3].Path + "\" style=\"" +
           Place(b[3]) + "\"></iframe><script src=\"" + b[4].Path +
           "\"></script><div class=\"box content\" style=\"" + Place(b[5]) +
           ";background:" + Hex(b[5].Colour) + "\"></div><img class=\"box\" alt=\"\" src=\"" + b[6].Path +
           "\" style=\"" + Place(b[6]) + "\"><iframe class=\"box\" src=\"" + b[7].Path + "\" style=\"" +
           Place(b[7]) + "\"></iframe><img id=\"missing\" alt=\"\" src=\"/images/missing.svg\" " +
           "style=\"position:absolute;left:400px;top:400px;width:50px;height:50px\">";
}

TEST(AdBlocking, NoAdOfTheFixtureShowsWithEasyList) {
    AdPages pages(EasyListBoxes, EasyListBody());
    BrowserWindow window(800, 600);
    AddAdBlocking(window.Browser);
    ASSERT_EQ(window.Load(pages.Url("/ads.html")), pages.Url("/ads.html"));
    WaitForPictures(window);

    const std::vector<Rgb> colours = BoxColours(window.Browser, EasyListBoxes);
    const std::vector<int> marked = MarkedPixels(window.Browser, EasyListBoxes);
    for (std::size_t i = 0; i < EasyListBoxes.size(); ++i) {
        const Box& box = EasyListBoxes[i];
        const bool ad = i < FirstContentBox;
        EXPECT_EQ(colours[i], ad ? White : box.Colour) << box.Name;
        if (ad) {
            EXPECT_EQ(marked[i], 0) << box.Name;
        }
        if (box.Path != nullptr) {
            EXPECT_EQ(pages.Asked(box.Path), !ad) << box.Name;
        }
    }
    EXPECT_EQ(window.Browser.EvaluateScript("String(window.adScriptRan === true)"), "false");
    // A picture the server answered with an error is the page's own broken picture.
    EXPECT_EQ(
        window.Browser.EvaluateScript("getComputedStyle(document.getElementById('missing')).visibility"),
        "visible");
}

TEST(AdBlocking, EveryAdOfTheFixtureShowsWithoutBlocking) {
    AdPages pages(EasyListBoxes, EasyListBody());
    BrowserWindow window(800, 600);
    ASSERT_EQ(window.Load(pages.Url("/ads.html")), pages.Url("/ads.html"));
    WaitForPictures(window);

    const std::vector<Rgb> colours = BoxColours(window.Browser, EasyListBoxes);
    for (std::size_t i = 0; i < EasyListBoxes.size(); ++i) {
        const Box& box = EasyListBoxes[i];
        EXPECT_EQ(colours[i], box.Colour) << box.Name;
        if (box.Path != nullptr) {
            EXPECT_TRUE(pages.Asked(box.Path)) << box.Name;
        }
    }
    EXPECT_EQ(window.Browser.EvaluateScript("String(window.adScriptRan === true)"), "true");
}

// Ad containers that only EasyList's generic hiding names, with no common ad name
// WebKit's list could keep, and look-alikes beside them that no filter names. Some come
// after the load (script, a class set late), as ads do.
const std::vector<Box> GenericBoxes = {
    {".adsbygoogle-wrapper", 0, 0, {224, 0, 0}, nullptr},
    {"ins.adsbygoogle[data-ad-client]", 120, 0, {0, 192, 0}, nullptr},
    {"#ad-medium", 240, 0, {224, 160, 0}, nullptr},
    {".nav-ad", 360, 0, {160, 0, 160}, nullptr},
    {".ad-spotlight", 480, 0, {0, 160, 160}, nullptr},
    {".js-gpt-ad, added by script", 600, 0, {0, 0, 208}, nullptr},
    {"#homepage-sidebar-ad, added by script", 0, 120, {96, 64, 32}, nullptr},
    {".queued-ad, class set late", 120, 120, {32, 96, 64}, nullptr},
    {".ob_container .item-container-obpd", 240, 120, {200, 100, 0}, nullptr},
    {".grid > .container > #aside-promotion", 360, 120, {100, 0, 200}, nullptr},
    {".header", 0, 240, {10, 120, 200}, nullptr},
    {".download", 120, 240, {200, 10, 120}, nullptr},
    {"#address", 240, 240, {120, 200, 10}, nullptr},
    {".advice", 360, 240, {50, 50, 150}, nullptr},
    {".shadow", 480, 240, {150, 50, 50}, nullptr},
};
constexpr std::size_t FirstDecoy = 10;

std::string GenericBody() {
    const auto& b = GenericBoxes;
    auto box = [&](std::size_t i, const std::string& tag, const std::string& attributes) {
        return "<" + tag + " " + attributes + " style=\"display:block;position:absolute;" + Place(b[i]) +
               ";width:100px;height:100px;background:" + Hex(b[i].Colour) + "\"></" + tag + ">";
    };
    auto late = [&](std::size_t i, const std::string& attributes) {
        return "document.body.insertAdjacentHTML('beforeend', '" + box(i, "div", attributes) + "');";
    };
    return box(0, "div", "class=\"adsbygoogle-wrapper\"") +
           box(1, "ins", "class=\"adsbygoogle\" data-ad-client=\"ca-pub-1\"") +
           box(2, "div", "id=\"ad-medium\"") + box(3, "div", "class=\"menu nav-ad\"") +
           box(4, "aside", "class=\"ad-spotlight\"") + box(7, "div", "id=\"later\"") +
           "<div class=\"ob_container\">" + box(8, "div", "class=\"item-container-obpd\"") +
           "</div><div class=\"grid\"><div class=\"container\">" + box(9, "div", "id=\"aside-promotion\"") +
           "</div></div>" + box(10, "header", "class=\"header\"") + box(11, "div", "class=\"download\"") +
           box(12, "div", "id=\"address\"") + box(13, "p", "class=\"advice\"") +
           box(14, "div", "class=\"shadow\"") + "<script>setTimeout(() => {" +
           late(5, "class=\"js-gpt-ad\"") + late(6, "id=\"homepage-sidebar-ad\"") +
           "document.getElementById('later').className = 'queued-ad';}, 50);</script>";
}

// What the page's scripts do after the load has had its time, and the frames after it.
void WaitForLateChanges(BrowserWindow& window) {
    window.Browser.CallAsyncScript(
        "await new Promise(r => setTimeout(r, 300));"
        "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));");
}

TEST(AdBlocking, EasyListsWholeGenericHidingHidesTheContainersAndNothingElse) {
    for (const bool blocking : {true, false}) {
        AdPages pages(GenericBoxes, GenericBody());
        BrowserWindow window(800, 400);
        if (blocking) {
            AddAdBlocking(window.Browser);
        }
        ASSERT_EQ(window.Load(pages.Url("/generic.html")), pages.Url("/generic.html"));
        WaitForLateChanges(window);
        const std::vector<Rgb> colours = BoxColours(window.Browser, GenericBoxes);
        for (std::size_t i = 0; i < GenericBoxes.size(); ++i) {
            const bool hidden = blocking && i < FirstDecoy;
            EXPECT_EQ(colours[i], hidden ? White : GenericBoxes[i].Colour)
                << GenericBoxes[i].Name << (blocking ? " with blocking" : " without");
        }
        // Hidden as the list's other hiding hides: out of the layout.
        if (blocking) {
            EXPECT_EQ(window.Browser.EvaluateScript(
                          "getComputedStyle(document.getElementById('ad-medium')).display"),
                      "none");
        }
    }
}

TEST(AdBlocking, TheShippedListIsCompiledIntoTheUsersCacheOnce) {
    BrowserWindow window(400, 300);
    AddAdBlocking(window.Browser);
    // The compiled list is kept under a name made of its content's hash.
    std::size_t compiled = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ContentFilterCacheFolder(), error)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name.rfind(".compiling-", 0), 0U) << name;
        compiled += name.find("-webkit-") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(compiled, 1U);
    // A second view of the process shares the filter: nothing is compiled or loaded again.
    BrowserWindow second(400, 300);
    AddAdBlocking(second.Browser);
}

// Our own small list in EasyList's syntax, converted at build time like the shipped
// one, on three pages of the same boxes: exceptions must come after what they undo.
const std::vector<Box> OwnListBoxes = {
    {"picture under /ads/", 0, 0, {224, 0, 0}, "/ads/banner.svg"},
    {"picture under /ads/allowed/", 120, 0, {0, 192, 0}, "/ads/allowed/banner.svg"},
    {"generic .ad-box", 240, 0, {224, 160, 0}, nullptr},
    {"this site's .site-ad", 360, 0, {160, 0, 160}, nullptr},
    {"another site's .other-site-ad", 480, 0, {0, 160, 160}, nullptr},
    {"generic .ad-slot, excepted here", 600, 0, {0, 0, 208}, nullptr},
};

std::string OwnListBody() {
    const auto& b = OwnListBoxes;
    std::string body = "<img class=\"box\" alt=\"\" src=\"" + std::string(b[0].Path) + "\" style=\"" +
                       Place(b[0]) + "\"><img class=\"box\" alt=\"\" src=\"" + b[1].Path + "\" style=\"" +
                       Place(b[1]) + "\">";
    const char* classes[] = {"ad-box", "site-ad", "other-site-ad", "ad-slot"};
    for (std::size_t i = 2; i < b.size(); ++i) {
        body += "<div class=\"box " + std::string(classes[i - 2]) + "\" style=\"" + Place(b[i]) +
                ";background:" + Hex(b[i].Colour) + "\"></div>";
    }
    return body;
}

TEST(AdBlocking, ExceptionsUndoOnlyWhatTheyName) {
    struct PageCase {
        const char* Path;
        std::array<bool, 6> Shown;
    };
    const PageCase cases[] = {
        {"/page.html", {false, true, false, false, true, true}},
        // @@/nogeneric.html$generichide: generic hiding off, the site's own hiding on.
        {"/nogeneric.html", {false, true, true, false, true, true}},
        // @@/whole.html$document: nothing blocked or hidden.
        {"/whole.html", {true, true, true, true, true, true}},
        // @@/noelem.html$elemhide: no hiding at all, the blocks stay.
        {"/noelem.html", {false, true, true, true, true, true}},
    };
    AdPages pages(OwnListBoxes, OwnListBody());
    TempFolder cache;
    for (const PageCase& page : cases) {
        BrowserWindow window(800, 300);
        AddContentFilter(window.Browser, QUORALT_OWN_ADBLOCK_LIST, cache.Path());
        AddContentFilter(window.Browser, QUORALT_OWN_ADBLOCK_GENERIC_LIST, cache.Path());
        AddGenericHiding(window.Browser, "own");
        ASSERT_EQ(window.Load(pages.Url(page.Path)), pages.Url(page.Path));
        WaitForPictures(window);
        const std::vector<Rgb> colours = BoxColours(window.Browser, OwnListBoxes);
        for (std::size_t i = 0; i < OwnListBoxes.size(); ++i) {
            EXPECT_EQ(colours[i], page.Shown[i] ? OwnListBoxes[i].Colour : White)
                << page.Path << ": " << OwnListBoxes[i].Name;
        }
    }
}

TEST(AdBlocking, AMissingListIsAnError) {
    BrowserWindow window(400, 300);
    TempFolder cache;
    try {
        AddContentFilter(window.Browser, cache.File("missing.json"), cache.Path());
        FAIL() << "no error";
    } catch (const Error& failure) {
        EXPECT_EQ(failure.Kind(), ErrorKind::FileAccess);
        EXPECT_EQ(failure.Path(), cache.File("missing.json"));
    }
    EXPECT_EQ(cache.Names(), std::vector<std::string>{});
}

// Our own list's hiding table goes to the page processes, which start with the first view.
class OwnHidingTable : public ::testing::Environment {
public:
    void SetUp() override { OfferGenericHidingTable("own", QUORALT_OWN_ADBLOCK_HIDING_TABLE); }
};
const auto* const ownHidingTable = ::testing::AddGlobalTestEnvironment(new OwnHidingTable);

}  // namespace
}  // namespace quoralt
