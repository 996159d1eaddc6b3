#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/mainwindow/MainWindow.h"
#include "app/mainwindow/ManualTimerClock.h"
#include "app/mainwindow/WebKitPageBrowser.h"
#include "tests/mainwindow/FakePageBrowser.h"
#include "tests/support/GuiPump.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempFolder.h"

namespace quoralt {
namespace {

// Each case is named in the test's name.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.Name;
}

using testing::Probe;
using testing::PumpEvents;
using testing::PumpUntil;

constexpr auto PageWait = std::chrono::seconds(30);

constexpr const char* Hide = "Hide from the capture";
constexpr const char* Select = "Select this element";
constexpr const char* ShowHidden = "Show hidden elements";

using Colour = std::array<int, 3>;  // red, green, blue
constexpr Colour White{255, 255, 255};
constexpr Colour Red{255, 0, 0};
constexpr Colour Blue{0, 0, 255};

Colour PixelAt(const RasterImage& image, int x, int y) {
    const std::uint8_t* pixel = image.Pixel(x, y);
    return {pixel[2], pixel[1], pixel[0]};
}

// How many pixels of the rectangle are not of the colour.
int OtherPixels(const RasterImage& image, const PixelRect& area, const Colour& colour) {
    int other = 0;
    for (int y = area.Y1; y < area.Y2; ++y) {
        for (int x = area.X1; x < area.X2; ++x) {
            other += PixelAt(image, x, y) != colour ? 1 : 0;
        }
    }
    return other;
}

// A right click at (x, y) of the view, as GDK delivers the mouse's own: WebKit sends it
// to the page as a trusted event and opens its menu unless the page cancels it.
void RightClick(GtkWidget* view, double x, double y) {
    GdkWindow* window = gtk_widget_get_window(view);
    if (!gtk_widget_get_has_window(view)) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(view, &allocation);
        x += allocation.x;
        y += allocation.y;
    }
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(window, &originX, &originY);
    // Clicks further apart than a double click, or WebKit counts them as one.
    static guint32 time = 0;
    time += 10000;
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.send_event = TRUE;
        event->button.time = time;
        event->button.x = x;
        event->button.y = y;
        event->button.x_root = originX + x;
        event->button.y_root = originY + y;
        event->button.button = 3;
        gdk_event_set_device(event, pointer);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
}

// The context menu on the screen, if one is.
GtkMenuShell* ShownMenu() {
    GtkMenuShell* shown = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* entry = windows; entry != nullptr; entry = entry->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(entry->data));
        if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_visible(child)) {
            shown = GTK_MENU_SHELL(child);
        }
    }
    g_list_free(windows);
    return shown;
}

std::vector<GtkMenuItem*> MenuItems(GtkMenuShell* menu) {
    std::vector<GtkMenuItem*> items;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* entry = children; entry != nullptr; entry = entry->next) {
        if (GTK_IS_MENU_ITEM(entry->data) && gtk_menu_item_get_label(GTK_MENU_ITEM(entry->data)) != nullptr) {
            items.push_back(GTK_MENU_ITEM(entry->data));
        }
    }
    g_list_free(children);
    return items;
}

// The window on a real browser, with a page written for the test.
class PageContextMenuFixture : public ::testing::Test {
protected:
    void TearDown() override {
        if (GtkMenuShell* menu = ShownMenu()) {
            gtk_menu_shell_cancel(menu);
        }
        if (menuSignal_ != 0) {
            g_signal_handler_disconnect(browser.Layer().View(), menuSignal_);
        }
        mainWindow.reset();
        PumpEvents();
    }

    // Opens the window on the page and waits for its capture.
    void Open(const std::string& html) {
        const std::string file = folder.File("page.html");
        std::ofstream(file) << html;
        mainWindow = std::make_unique<MainWindow>(
            MainWindow::Services{prompts, clock, browser, settings, "file://" + file});
        mainWindow->set_default_size(1280, 900);
        mainWindow->show();
        menuSignal_ =
            g_signal_connect(browser.Layer().View(), "context-menu", G_CALLBACK(&WatchMenu), &menus_);
        ASSERT_TRUE(PumpUntil([&] { return Probe(*mainWindow).Flags().PageReady; }, PageWait));
    }

    std::string Page(const std::string& script) { return browser.Layer().EvaluateScript(script); }

    // The centre of an element of the page in the view, from a script that yields the element.
    std::array<double, 2> CentreOf(const std::string& element) {
        std::istringstream in(Page("(() => { const r = (" + element +
                                   ").getBoundingClientRect(); return (r.left + r.width / 2) + ' ' +"
                                   " (r.top + r.height / 2); })()"));
        std::array<double, 2> centre{};
        in >> centre[0] >> centre[1];
        return centre;
    }

    // Right-clicks the element and waits for WebKit's menu; nullptr when none opens.
    GtkMenuShell* OpenMenuOn(const std::string& element) {
        const std::array<double, 2> centre = CentreOf(element);
        const int before = menus_.Asked;
        RightClick(GTK_WIDGET(browser.Layer().View()), centre[0], centre[1]);
        // WebKit asks for a menu after every right click; an empty one is not shown.
        if (!PumpUntil([&] { return menus_.Asked > before; }, PageWait) || menus_.Items == 0) {
            return nullptr;
        }
        PumpUntil([&] { return ShownMenu() != nullptr; }, PageWait);
        return ShownMenu();
    }

    // Our commands offered in the menu, in their order.
    std::vector<std::string> OurCommands(GtkMenuShell* menu) {
        std::vector<std::string> ours;
        for (GtkMenuItem* item : MenuItems(menu)) {
            const std::string label = gtk_menu_item_get_label(item);
            if (label == Hide || label == Select || label == ShowHidden) {
                ours.push_back(label);
            }
        }
        return ours;
    }

    // Opens the menu on the element and chooses the command, as a click on it does.
    void Choose(const std::string& element, const std::string& command) {
        GtkMenuShell* menu = OpenMenuOn(element);
        ASSERT_NE(menu, nullptr) << element;
        for (GtkMenuItem* item : MenuItems(menu)) {
            if (gtk_menu_item_get_label(item) == command) {
                gtk_menu_shell_activate_item(menu, GTK_WIDGET(item), TRUE);
                PumpEvents();
                return;
            }
        }
        gtk_menu_shell_cancel(menu);
        FAIL() << command << " is not in the menu";
    }

    const RasterImage& Capture() { return Probe(*mainWindow).Preview().Image(); }

    testing::TempFolder folder;
    testing::ScriptedPrompts prompts;
    ManualTimerClock clock;
    FakeWindowSettings settings;
    WebKitPageBrowser browser{"about:blank"};
    std::unique_ptr<MainWindow> mainWindow;

private:
    // The menus WebKit asked for, and the items of the last one as it is shown.
    struct MenuWatch {
        int Asked = 0;
        unsigned Items = 0;
    };

    // Runs after the window's own handler, so it sees our commands too.
    static gboolean WatchMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                              gpointer data) {
        auto* watch = static_cast<MenuWatch*>(data);
        ++watch->Asked;
        watch->Items = webkit_context_menu_get_n_items(menu);
        return FALSE;
    }

    MenuWatch menus_;
    gulong menuSignal_ = 0;
};

// A red box between two parts of the flow, a blue one right under it.
constexpr char FlowPage[] =
    "<!DOCTYPE html><html><body style=\"margin:0;background:#fff\">"
    "<div style=\"height:30px\"></div>"
    "<div id=target style=\"margin-left:40px;width:200px;height:80px;background:#f00\"></div>"
    "<div id=after style=\"margin-left:40px;width:200px;height:50px;background:#00f\"></div>"
    "<div style=\"height:2000px\"></div></body></html>";

constexpr PixelRect TargetBox{40, 30, 240, 110};
constexpr PixelRect AfterBox{40, 110, 240, 160};

using PageContextMenu = PageContextMenuFixture;

TEST_F(PageContextMenu, HidesSelectsAndShowsAgainAnElementOfThePage) {
    ASSERT_NO_FATAL_FAILURE(Open(FlowPage));
    const std::string target = "document.getElementById('target')";
    ASSERT_EQ(OtherPixels(Capture(), TargetBox, Red), 0);
    const int height = Capture().Height();
    EXPECT_EQ(height, 2160);

    GtkMenuShell* menu = OpenMenuOn(target);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(OurCommands(menu), (std::vector<std::string>{Hide, Select}));
    gtk_menu_shell_cancel(menu);

    ASSERT_NO_FATAL_FAILURE(Choose(target, Select));
    EXPECT_EQ(Probe(*mainWindow).Preview().Selection(), TargetBox);

    ASSERT_NO_FATAL_FAILURE(Choose(target, Hide));
    ASSERT_EQ(Capture().Height(), height);
    EXPECT_EQ(Probe(*mainWindow).Preview().Selection(), TargetBox);
    EXPECT_EQ(OtherPixels(Capture(), TargetBox, White), 0);
    // The layout stays: what came after the element is where it was.
    EXPECT_EQ(OtherPixels(Capture(), AfterBox, Blue), 0);
    EXPECT_EQ(Page("getComputedStyle(" + target + ").visibility + ' ' +" + target +
                   ".style.getPropertyPriority('visibility')"),
              "hidden important");
    // What our world keeps stays out of the page's sight.
    EXPECT_EQ(Page("typeof window.__quoraltPicker"), "undefined");

    // The pointer now meets the page's body where the element was.
    menu = OpenMenuOn(target);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(OurCommands(menu), (std::vector<std::string>{Hide, Select, ShowHidden}));
    gtk_menu_shell_cancel(menu);
    ASSERT_NO_FATAL_FAILURE(Choose(target, ShowHidden));
    EXPECT_EQ(OtherPixels(Capture(), TargetBox, Red), 0);
    EXPECT_EQ(Page(target + ".getAttribute('style').includes('visibility')"), "false");

    menu = OpenMenuOn(target);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(OurCommands(menu), (std::vector<std::string>{Hide, Select}));
    gtk_menu_shell_cancel(menu);
    EXPECT_TRUE(prompts.Silent());
}

TEST_F(PageContextMenu, ShowingAgainRestoresTheElementsOwnInlineVisibility) {
    ASSERT_NO_FATAL_FAILURE(
        Open("<!DOCTYPE html><html><body style=\"margin:0\"><div id=target style=\"visibility:visible;"
             "width:200px;height:80px;background:#f00\"></div></body></html>"));
    const std::string target = "document.getElementById('target')";
    ASSERT_NO_FATAL_FAILURE(Choose(target, Hide));
    EXPECT_EQ(OtherPixels(Capture(), {0, 0, 200, 80}, White), 0);
    ASSERT_NO_FATAL_FAILURE(Choose("document.body", ShowHidden));
    EXPECT_EQ(
        Page(target + ".style.visibility + ' ' + " + target + ".style.getPropertyPriority('visibility')"),
        "visible ");
    EXPECT_EQ(OtherPixels(Capture(), {0, 0, 200, 80}, Red), 0);
}

TEST_F(PageContextMenu, ANewPageStartsWithNothingHidden) {
    ASSERT_NO_FATAL_FAILURE(Open(FlowPage));
    const std::string target = "document.getElementById('target')";
    ASSERT_NO_FATAL_FAILURE(Choose(target, Hide));
    ASSERT_EQ(OtherPixels(Capture(), TargetBox, White), 0);

    Probe(*mainWindow).Flags().PageReady = false;
    mainWindow->OnReloadClicked();
    ASSERT_TRUE(PumpUntil([&] { return Probe(*mainWindow).Flags().PageReady; }, PageWait));
    EXPECT_EQ(OtherPixels(Capture(), TargetBox, Red), 0);
    GtkMenuShell* menu = OpenMenuOn(target);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(OurCommands(menu), (std::vector<std::string>{Hide, Select}));
    gtk_menu_shell_cancel(menu);
}

struct BoxCase {
    const char* Name;
    const char* Html;    // the element is #box, red
    const char* Before;  // a script run before the right-click, as the user scrolling
    PixelRect Box;       // its box in the capture, clipped to the picture
};

class ElementBox : public PageContextMenuFixture, public ::testing::WithParamInterface<BoxCase> {};

// The selection is where the capture put the element: all of it, and only it.
TEST_P(ElementBox, SelectsWhereTheCaptureShowsTheElement) {
    const BoxCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        Open(std::string("<!DOCTYPE html><html><head><style>body{margin:0;background:#fff}"
                         "#box{background:#f00}</style></head><body>") +
             c.Html + "</body></html>"));
    Page(std::string(c.Before) + "; 0");
    ASSERT_NO_FATAL_FAILURE(Choose("document.getElementById('box')", Select));
    EXPECT_TRUE(prompts.Silent()) << (prompts.Errors.empty() ? "" : prompts.Errors[0]);
    const PixelRect selection = Probe(*mainWindow).Preview().Selection();
    EXPECT_EQ(selection, c.Box);
    EXPECT_EQ(OtherPixels(Capture(), selection, Red), 0);
    // None of it is left outside: no pixel of the rows just above and below is red.
    const RasterImage& image = Capture();
    const int width = selection.X2 - selection.X1;
    if (selection.Y1 > 0) {
        EXPECT_EQ(OtherPixels(image, {selection.X1, selection.Y1 - 1, selection.X2, selection.Y1}, Red),
                  width);
    }
    if (selection.Y2 < image.Height()) {
        EXPECT_EQ(OtherPixels(image, {selection.X1, selection.Y2, selection.X2, selection.Y2 + 1}, Red),
                  width);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElementBox,
    ::testing::Values(
        BoxCase{"InTheFlowOfAScrolledPage",
                "<div style=\"height:1500px\"></div><div id=box style=\"margin-left:70px;width:120px;"
                "height:60px\"></div><div style=\"height:1500px\"></div>",
                "scrollTo({top: 1200, behavior: 'instant'})", PixelRect{70, 1500, 190, 1560}},
        BoxCase{"FixedToTheBottomOfTheView",
                "<div style=\"height:3000px\"></div><div id=box style=\"position:fixed;left:20px;bottom:0;"
                "width:300px;height:40px\"></div>",
                "scrollTo({top: 700, behavior: 'instant'})", PixelRect{20, 2960, 320, 3000}},
        BoxCase{"FixedToTheTopOfTheView",
                "<div id=box style=\"position:fixed;left:0;top:0;width:250px;height:50px\"></div>"
                "<div style=\"height:3000px\"></div>",
                "scrollTo({top: 900, behavior: 'instant'})", PixelRect{0, 0, 250, 50}},
        BoxCase{"StuckToTheTopWhileScrolled",
                "<div style=\"height:400px\"></div><div id=box "
                "style=\"position:sticky;top:0;margin-left:30px;"
                "width:200px;height:30px\"></div><div style=\"height:3000px\"></div>",
                "scrollTo({top: 1000, behavior: 'instant'})", PixelRect{30, 400, 230, 430}},
        BoxCase{"InTheOneScrollAreaThatHoldsThePage",
                "<style>html,body{height:100%;overflow:hidden}</style><div id=main style=\"position:absolute;"
                "top:40px;left:0;right:0;bottom:0;overflow:auto\"><div style=\"height:1800px\"></div>"
                "<div id=box style=\"margin-left:50px;width:100px;height:70px\"></div>"
                "<div style=\"height:1000px\"></div></div>",
                "document.getElementById('main').scrollTop = 1500", PixelRect{50, 1800, 150, 1870}},
        BoxCase{"PartlyLeftOfThePage",
                "<div id=box style=\"position:absolute;left:-60px;top:100px;width:160px;height:40px\"></div>"
                "<div style=\"height:2000px\"></div>",
                "0", PixelRect{0, 100, 100, 140}}),
    CaseName<BoxCase>);

struct OfferCase {
    const char* Name;
    const char* Html;     // #first is an element of the page
    const char* Before;   // what the page does before the right-click
    const char* Element;  // where the user right-clicks
    int Seen;             // how many events the page's own listener sees
    bool Menu;            // WebKit opens a menu at all
    std::vector<std::string> Ours;
};

class Offer : public PageContextMenuFixture, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(Offer, OffersTheElementCommandsOnlyForAnElementOurListenerSaw) {
    const OfferCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(std::string("<!DOCTYPE html><html><body style=\"margin:0\">") + c.Html +
                                 "<script>window.seen = 0; addEventListener('contextmenu', () => ++seen);"
                                 "</script></body></html>"));
    // An element chosen and hidden before: a later menu must not take it for its own,
    // and may offer to show it again.
    ASSERT_NO_FATAL_FAILURE(Choose("document.getElementById('first')", Hide));
    Page(std::string(c.Before) + "; seen = 0");
    GtkMenuShell* menu = OpenMenuOn(c.Element);
    EXPECT_EQ(Page("seen"), std::to_string(c.Seen));
    ASSERT_EQ(menu != nullptr, c.Menu);
    if (menu != nullptr) {
        EXPECT_EQ(OurCommands(menu), c.Ours);
        gtk_menu_shell_cancel(menu);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Offer,
    ::testing::Values(
        OfferCase{"OnAnElementOfThePage",
                  "<div id=first>x</div><p id=other>A paragraph</p>",
                  "0",
                  "document.getElementById('other')",
                  1,
                  true,
                  {Hide, Select, ShowHidden}},
        OfferCase{"ThePageCancelsItsMenu",
                  "<div id=first>x</div><p id=other oncontextmenu=\"event.preventDefault()\">No menu</p>",
                  "0",
                  "document.getElementById('other')",
                  1,
                  false,
                  {}},
        OfferCase{"InAFrame",
                  "<div id=first>x</div><iframe id=frame srcdoc=\"<p>A frame</p>\" style=\"width:300px;"
                  "height:150px\"></iframe>",
                  "0",
                  "document.getElementById('frame')",
                  0,
                  true,
                  {ShowHidden}},
        OfferCase{"InAFrameAfterThePageForgedAnEvent",
                  "<div id=first>x</div><iframe id=frame srcdoc=\"<p>A frame</p>\" style=\"width:300px;"
                  "height:150px\"></iframe>",
                  "document.getElementById('first').dispatchEvent(new MouseEvent('contextmenu', "
                  "{bubbles: true}))",
                  "document.getElementById('frame')",
                  0,
                  true,
                  {ShowHidden}}),
    CaseName<OfferCase>);

}  // namespace
}  // namespace quoralt
