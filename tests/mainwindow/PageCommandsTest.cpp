/*
 * Fires page commands from the scripted browser and checks what the window does with the page, the
 * preview and the selection. Hiding or showing elements changes the page and then captures it
 * again. Selecting an element turns its box into the preview's selection, with a new capture only
 * when the preview does not hold the current page's. browser.Renders counts the captures, and a
 * LoadPage at the start of a test accounts for the first of them.
 */
#include <optional>
#include <string>
#include <vector>

#include "tests/mainwindow/MainWindowFixture.h"

namespace quoralt {
namespace {

// Each case is named in the test's name.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    // The first param is the function's argument, the second the case it carries. GoogleTest needs
    // these names to be unique within a suite and made of letters, digits and underscores.
    return param.param.Name;
}

using PageCommands = MainWindowFixture;

struct ChangeCase {
    const char* Name;
    PageCommand Command;
    // The name under which the scripted browser records the call in ToolCalls.
    const char* BrowserCall;
};

class PageChange : public MainWindowFixture, public ::testing::WithParamInterface<ChangeCase> {};

// The page is changed first, then captured by the path a completed load takes.
TEST_P(PageChange, ChangesThePageThenCapturesItAgain) {
    const ChangeCase& c = GetParam();
    LoadPage();
    Probe(*mainWindow).Preview().Select(1, 2, 3, 4);
    std::vector<std::string> callsAtRender;
    // Copies the calls at the moment of the capture; if the window captured before changing the
    // page, the copy would be empty.
    browser.OnRender = [&] { callsAtRender = browser.ToolCalls; };
    // The page gets a new size after its first capture, so an image 900 high can only come from
    // the second.
    browser.PageSize = {640, 900};
    browser.FirePageCommand(c.Command);
    EXPECT_EQ(callsAtRender, std::vector<std::string>{c.BrowserCall});
    ASSERT_EQ(browser.Renders.size(), 2u);
    EXPECT_EQ(Probe(*mainWindow).Preview().Image().Height(), 900);
    // The user's selection stays: the element hidden may lie inside it.
    EXPECT_EQ(Probe(*mainWindow).Preview().Selection(), (PixelRect{1, 2, 3, 4}));
    EXPECT_TRUE(Probe(*mainWindow).Flags().PageReady);
    EXPECT_TRUE(prompts.Silent());
}

INSTANTIATE_TEST_SUITE_P(Cases, PageChange,
                         ::testing::Values(ChangeCase{"Hide", PageCommand::HideElement, "HideChosenElement"},
                                           ChangeCase{"ShowHidden", PageCommand::ShowHiddenElements,
                                                      "ShowHiddenElements"}),
                         CaseName<ChangeCase>);

TEST_F(PageCommands, AnElementThatIsGoneIsToldAndThePreviewStays) {
    LoadPage();
    // The command fails before the page has changed, so no capture follows: the one render counted
    // below is LoadPage's, and the page still counts as ready.
    browser.ToolFailure = "The element is no longer on the page";
    browser.FirePageCommand(PageCommand::HideElement);
    EXPECT_EQ(prompts.Errors, std::vector<std::string>{"The element is no longer on the page."});
    EXPECT_EQ(browser.Renders.size(), 1u);
    EXPECT_TRUE(Probe(*mainWindow).Flags().PageReady);
}

// Rectangles are left, top, right, bottom, with right and bottom just outside. In a picture 800 x
// 1200, a box that starts at Y 1200 therefore shares no pixel with it.
struct SelectCase {
    const char* Name;
    PixelRect Box;                    // in the page, as the browser measures it
    std::optional<PixelRect> Chosen;  // the selection; none: the error box
};

class SelectElement : public MainWindowFixture, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectElement, SelectsTheBoxClippedToThePicture) {
    const SelectCase& c = GetParam();
    browser.PageSize = {800, 1200};
    LoadPage();
    // A selection known beforehand, which a box without any part in the picture must leave as it
    // was.
    Probe(*mainWindow).Preview().Select(1, 2, 3, 4);
    browser.ElementBox = c.Box;
    browser.FirePageCommand(PageCommand::SelectElement);
    // The preview already held the page's capture: no second one.
    EXPECT_EQ(browser.Renders.size(), 1u);
    // The browser is asked for the box once and is told the picture's size, width in X and height
    // in Y.
    ASSERT_EQ(browser.BoxPictureSizes.size(), 1u);
    EXPECT_EQ(browser.BoxPictureSizes[0].X, 800);
    EXPECT_EQ(browser.BoxPictureSizes[0].Y, 1200);
    if (c.Chosen) {
        EXPECT_TRUE(prompts.Silent());
        EXPECT_EQ(Probe(*mainWindow).Preview().Selection(), *c.Chosen);
    } else {
        EXPECT_EQ(prompts.Errors, std::vector<std::string>{"The element is not part of the capture."});
        EXPECT_EQ(Probe(*mainWindow).Preview().Selection(), (PixelRect{1, 2, 3, 4}));
    }
}

// Clipping {700, 1100, 900, 1300} to 800 x 1200 leaves {700, 1100, 800, 1200}. {-40, 10, 0, 50}
// shrinks to the columns from 0 to 0, which is empty and so is refused; NoWidth is empty even
// before clipping.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectElement,
    ::testing::Values(SelectCase{"Inside", {10, 20, 110, 70}, PixelRect{10, 20, 110, 70}},
                      SelectCase{"TheWholePicture", {0, 0, 800, 1200}, PixelRect{0, 0, 800, 1200}},
                      SelectCase{
                          "OverTheRightAndBottom", {700, 1100, 900, 1300}, PixelRect{700, 1100, 800, 1200}},
                      SelectCase{"OverTheLeftAndTop", {-5, -10, 50, 60}, PixelRect{0, 0, 50, 60}},
                      SelectCase{"JustBelowThePicture", {0, 1200, 100, 1300}, std::nullopt},
                      SelectCase{"JustLeftOfThePicture", {-40, 10, 0, 50}, std::nullopt},
                      SelectCase{"NoWidth", {50, 50, 50, 90}, std::nullopt}),
    CaseName<SelectCase>);

struct RecaptureCase {
    const char* Name;
    // Runs after the first capture to make the preview out of date. A plain function pointer takes
    // only lambdas that capture nothing, so the window and the browser are passed in.
    void (*Before)(MainWindow& window, FakePageBrowser& browser);
};

class SelectOnAChangedPreview : public MainWindowFixture,
                                public ::testing::WithParamInterface<RecaptureCase> {};

// The box is in the coordinates of the page's own capture, so a preview that no
// longer shows it is captured anew before the selection.
TEST_P(SelectOnAChangedPreview, CapturesThePageFirst) {
    browser.PageSize = {800, 1200};
    LoadPage();
    GetParam().Before(*mainWindow, browser);
    // Lies wholly outside the 50 x 40 picture of the CroppedBySave case, so without a new capture
    // it would end in the error box.
    browser.ElementBox = PixelRect{100, 900, 300, 1000};
    browser.FirePageCommand(PageCommand::SelectElement);
    EXPECT_TRUE(prompts.Silent());
    EXPECT_EQ(browser.Renders.size(), 2u);
    ASSERT_EQ(browser.BoxPictureSizes.size(), 1u);
    // The size handed over is the new capture's; measuring before capturing would give 40 in the
    // cropped case.
    EXPECT_EQ(browser.BoxPictureSizes[0].Y, 1200);
    EXPECT_EQ(Probe(*mainWindow).Preview().Selection(), (PixelRect{100, 900, 300, 1000}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectOnAChangedPreview,
    ::testing::Values(
        // Save crops the preview to the selection and stamps the header on it.
        RecaptureCase{"CroppedBySave", [](MainWindow& window,
                                          FakePageBrowser&) { window.SetPreviewImage(RasterImage(50, 40)); }},
        RecaptureCase{"ANewLoadBegun",
                      [](MainWindow&, FakePageBrowser& browser) { browser.FireDownloadBegin(); }}),
    CaseName<RecaptureCase>);

TEST_F(PageCommands, SelectBeforeAnyCaptureCapturesFirst) {
    browser.ElementBox = PixelRect{0, 0, 10, 10};
    browser.FirePageCommand(PageCommand::SelectElement);
    // No page was loaded here, so this single capture is the command's own.
    EXPECT_EQ(browser.Renders.size(), 1u);
    EXPECT_EQ(Probe(*mainWindow).Preview().Selection(), (PixelRect{0, 0, 10, 10}));
}

TEST_F(PageCommands, AreNotOfferedWhileAListRuns) {
    // The commands are on offer from the start, before any session state has been shown.
    EXPECT_TRUE(browser.CommandsOffered);
    SessionState state;
    state.ListRunning = true;
    mainWindow->ShowSessionState(state);
    EXPECT_FALSE(browser.CommandsOffered);
    // The end of the list must bring the commands back, not just leave them withdrawn until the
    // next load.
    state.ListRunning = false;
    mainWindow->ShowSessionState(state);
    EXPECT_TRUE(browser.CommandsOffered);
}

}  // namespace
}  // namespace quoralt
