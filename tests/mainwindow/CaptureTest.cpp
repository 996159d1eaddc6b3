#include <chrono>
#include <optional>

#include "tests/mainwindow/MainWindowFixture.h"

namespace quoralt {
namespace {

using Capture = MainWindowFixture;
using Commands4 = std::array<bool, 4>;

TEST_F(Capture, ACompletedPageGoesWholeIntoThePreview) {
    settings.Pdf = false;
    Probe(*mainWindow).AddressEntry().set_text("typed text");
    LoadPage();
    ASSERT_EQ(browser.Renders.size(), 1u);
    EXPECT_EQ(browser.Renders[0].X, 800);
    EXPECT_EQ(browser.Renders[0].Y, 1200);
    EXPECT_EQ(Probe(*mainWindow).Preview().Image().Width(), 800);
    EXPECT_EQ(Probe(*mainWindow).Preview().Image().Height(), 1200);
    EXPECT_TRUE(Probe(*mainWindow).Preview().Model().FitMode());
    EXPECT_LE(Probe(*mainWindow).Preview().Model().ContentHeight(),
              Probe(*mainWindow).Preview().Model().ViewHeight());
    EXPECT_FALSE(Probe(*mainWindow).Preview().ScrollBarsShown());
    EXPECT_TRUE(Probe(*mainWindow).Flags().PageReady);
    EXPECT_TRUE(Probe(*mainWindow).Flags().HeaderPending);
    EXPECT_EQ(Probe(*mainWindow).AddressEntry().get_text(), browser.Location);
    EXPECT_FALSE(Probe(*mainWindow).StatusCaption().get_visible());
    EXPECT_FALSE(Probe(*mainWindow).ProgressTimer().Enabled());
    EXPECT_EQ(Probe(*mainWindow).Navigation().ProgressPosition(), 0);
    EXPECT_EQ(Commands(), (Commands4{true, false, false, true}));
    EXPECT_TRUE(prompts.Silent());
}

// The preview keeps the text of its own capture, whatever the page says by the time
// it is saved; with "Searchable PDF" off nothing is taken.
TEST_F(Capture, ThePreviewKeepsTheTextTakenWithItsPicture) {
    browser.Text.Title = "A page";
    browser.Text.Words = {{"captured", {1, 2, 3, 4}, false}};
    browser.OnRender = [this] { browser.Text.Words[0].Text = "changed"; };
    LoadPage();
    const PageText* text = mainWindow->PreviewText();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Words.size(), 1u);
    EXPECT_EQ(text->Words[0].Text, "captured");
    EXPECT_EQ(text->Title, "A page");

    EXPECT_EQ(browser.TextTakes, 1);
    settings.PdfTextOn = false;
    LoadPage();
    EXPECT_EQ(mainWindow->PreviewText(), nullptr);
    EXPECT_EQ(browser.TextTakes, 1);
}

TEST_F(Capture, APageCutAtTheCeilingSaysSoInTheCaptionAndTheLog) {
    browser.Cut = "cut at 5,000 of 20,000 px (MaxHeight)";
    LoadPage();
    EXPECT_TRUE(Probe(*mainWindow).Flags().PageReady);
    ASSERT_TRUE(Probe(*mainWindow).StatusCaption().get_visible());
    EXPECT_EQ(Probe(*mainWindow).StatusCaption().Text(), "Captured the top of the page: " + browser.Cut);
    EXPECT_NE(Probe(*mainWindow)
                  .LogText()
                  .find(browser.Location + ": Captured the top of the page: " + browser.Cut),
              std::string::npos)
        << Probe(*mainWindow).LogText();
    // The next page, kept whole, hides the remark again.
    browser.Cut.clear();
    LoadPage();
    EXPECT_FALSE(Probe(*mainWindow).StatusCaption().get_visible());
}

TEST_F(Capture, EveryCompletionCapturesTheWholePageAgain) {
    for (const char* frame :
         {"http://127.0.0.1/a.html", "http://127.0.0.1/frame1.html", "http://127.0.0.1/frame2.html"}) {
        browser.FireDocumentComplete(frame);
    }
    EXPECT_EQ(browser.Renders.size(), 3u);
    EXPECT_EQ(Probe(*mainWindow).AddressEntry().get_text(),
              browser.Location);  // the top-level address every time
}

struct AutoSelectCase {
    const char* Name;
    PixelRect Stored;
    std::optional<PixelRect> Before;
    std::optional<PixelRect> After;
};

class AutoSelection : public MainWindowFixture, public ::testing::WithParamInterface<AutoSelectCase> {};

TEST_P(AutoSelection, SelectsTheStoredRectangleByTheSelectionRules) {
    const AutoSelectCase& c = GetParam();
    settings.Auto = true;
    settings.Stored = c.Stored;
    browser.PageSize = {800, 1200};
    Probe(*mainWindow).Preview().TakeBitmap(RasterImage(800, 1200));
    if (c.Before) {
        Probe(*mainWindow).Preview().Select(c.Before->X1, c.Before->Y1, c.Before->X2, c.Before->Y2);
    }
    LoadPage();
    ASSERT_TRUE(Probe(*mainWindow).Flags().PageReady);
    ASSERT_EQ(Probe(*mainWindow).Preview().HasSelection(), c.After.has_value());
    if (c.After) {
        EXPECT_EQ(Probe(*mainWindow).Preview().Selection(), *c.After);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoSelection,
    ::testing::Values(
        AutoSelectCase{"LimitedToThePage", {10, 20, 5000, 5000}, std::nullopt, PixelRect{10, 20, 800, 1200}},
        AutoSelectCase{"ReversedCorners", {300, 200, 100, 50}, std::nullopt, PixelRect{100, 50, 300, 200}},
        AutoSelectCase{"ReplacesTheOldSelection",
                       {100, 50, 300, 200},
                       PixelRect{1, 2, 3, 4},
                       PixelRect{100, 50, 300, 200}},
        AutoSelectCase{"AllZeroKeepsTheOldSelection",
                       {0, 0, 0, 0},
                       PixelRect{30, 40, 500, 900},
                       PixelRect{30, 40, 500, 900}},
        AutoSelectCase{"AllZeroMakesNone", {0, 0, 0, 0}, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<AutoSelectCase>& param) { return std::string(param.param.Name); });

TEST_F(Capture, WithoutAutomaticSelectionTheOldSelectionStaysOnTheNewPage) {
    settings.Auto = false;
    settings.Stored = {10, 10, 50, 50};
    LoadPage();
    Probe(*mainWindow).Preview().Select(30, 40, 500, 900);
    LoadPage();
    EXPECT_EQ(Probe(*mainWindow).Preview().Selection(), (PixelRect{30, 40, 500, 900}));
    Probe(*mainWindow).RemoveSelectionButton().clicked();
    EXPECT_FALSE(Probe(*mainWindow).Preview().HasSelection());
}

TEST_F(Capture, AboutBlankLeavesThePreviewButEnablesSaveAndHidesTheCaption) {
    settings.Pdf = true;
    LoadPage();
    Probe(*mainWindow).Preview().Select(30, 40, 500, 900);
    Probe(*mainWindow).Flags().PageReady = false;
    Probe(*mainWindow).Commands().PdfClosed();  // Save and Grab from list off, Create new PDF on
    browser.FireDownloadBegin();
    ASSERT_TRUE(Probe(*mainWindow).StatusCaption().get_visible());
    browser.FireDocumentComplete("about:blank");
    EXPECT_EQ(browser.Renders.size(), 1u);
    EXPECT_EQ(Probe(*mainWindow).Preview().Image().Height(), 1200);
    EXPECT_EQ(Probe(*mainWindow).Preview().Selection(), (PixelRect{30, 40, 500, 900}));
    EXPECT_FALSE(Probe(*mainWindow).Flags().PageReady);
    EXPECT_FALSE(Probe(*mainWindow).StatusCaption().get_visible());
    EXPECT_FALSE(Probe(*mainWindow).ProgressTimer().Enabled());
    EXPECT_EQ(Commands(), (Commands4{true, true, false, true}));
}

TEST_F(Capture, GrabNowWithAboutBlankInTheAddressCapturesNothing) {
    browser.FireDownloadBegin();
    Probe(*mainWindow).AddressEntry().set_text("about:blank");
    Probe(*mainWindow).GrabNowButton().clicked();
    EXPECT_TRUE(browser.Renders.empty());
    EXPECT_FALSE(Probe(*mainWindow).StatusCaption().get_visible());
    EXPECT_TRUE(Probe(*mainWindow).SaveAction().Enabled());
    EXPECT_TRUE(Probe(*mainWindow).GrabFromListAction().Enabled());
}

TEST_F(Capture, ANonHtmlDocumentShowsTheErrorAndLeavesPageReadyFalse) {
    browser.SizeFailure = "Interface not supported";
    Probe(*mainWindow).Commands().PdfClosed();
    browser.FireDownloadBegin();
    browser.FireDocumentComplete(browser.Location);
    EXPECT_EQ(prompts.Errors, (std::vector<std::string>{"Interface not supported."}));
    EXPECT_FALSE(Probe(*mainWindow).Flags().PageReady);
    EXPECT_TRUE(browser.Renders.empty());
    // Save and Grab from list stay on from before the failure; the others keep their state.
    EXPECT_EQ(Commands(), (Commands4{true, true, false, true}));
    EXPECT_FALSE(Probe(*mainWindow).StatusCaption().get_visible());
}

TEST_F(Capture, AFailedRenderLeavesThePreviewCleared) {
    LoadPage();
    Probe(*mainWindow).Flags().PageReady = false;
    browser.RenderFailure = "Image is too large";
    browser.FireDocumentComplete(browser.Location);
    EXPECT_EQ(prompts.Errors, (std::vector<std::string>{"Image is too large."}));
    EXPECT_FALSE(Probe(*mainWindow).Flags().PageReady);
    EXPECT_EQ(Probe(*mainWindow).Preview().Image().Width(), 1);
    EXPECT_EQ(Probe(*mainWindow).Preview().Image().Height(), 1);
    // The next completion works again.
    browser.RenderFailure.reset();
    browser.FireDocumentComplete(browser.Location);
    EXPECT_TRUE(Probe(*mainWindow).Flags().PageReady);
}

TEST_F(Capture, CommandsAfterACaptureFollowTheRule) {
    struct Row {
        bool Pdf;
        bool PdfOpen;
        Commands4 Expected;
    };
    for (const Row& row :
         {Row{false, false, {true, false, false, true}}, Row{true, true, {true, false, true, true}},
          Row{true, false, {false, true, false, false}}}) {
        settings.Pdf = row.Pdf;
        SessionState state;
        state.PdfOpen = row.PdfOpen;
        mainWindow->ShowSessionState(state);
        LoadPage();
        EXPECT_EQ(Commands(), row.Expected) << "PDF " << row.Pdf << ", open " << row.PdfOpen;
    }
}

TEST_F(Capture, SaveIsOffWhileLoadingAndGrabNowTurnsItBackOn) {
    settings.Pdf = false;
    browser.FireDownloadBegin();
    EXPECT_FALSE(Probe(*mainWindow).SaveAction().Enabled());
    EXPECT_FALSE(Probe(*mainWindow).GrabFromListAction().Enabled());
    EXPECT_TRUE(Probe(*mainWindow).NewPdfAction().Enabled());
    EXPECT_TRUE(Probe(*mainWindow).ClosePdfAction().Enabled());
    Probe(*mainWindow).GrabNowButton().clicked();  // "Grab now!": the address field's text as the address
    EXPECT_EQ(browser.Renders.size(), 1u);
    EXPECT_TRUE(Probe(*mainWindow).SaveAction().Enabled());
    EXPECT_TRUE(Probe(*mainWindow).Flags().PageReady);
}

// The pass that loads what a page holds back takes its 10 s, but within a list it
// counts inside the address's own limit, and the grace after it is left to the
// capture and the save.
TEST_F(Capture, ThePreloadPassEndsWithinTheAddressLimit) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    struct Case {
        const char* Name;
        std::optional<seconds> LimitLeft;  // none: not in a list
        std::optional<seconds> GraceLeft;
        milliseconds Least;
        milliseconds Most;  // zero: no pass at all
    };
    const Case cases[] = {
        {"alone", std::nullopt, std::nullopt, seconds(10), seconds(10)},
        {"limit far off", seconds(60), seconds(75), seconds(10), seconds(10)},
        {"limit near", seconds(4), seconds(19), seconds(3), seconds(4)},
        {"limit passed, grace left", seconds(-1), seconds(14), milliseconds(0), milliseconds(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        browser.PreloadBounds.clear();
        const auto now = WaitBound::Clock::now();
        OutputWindow& window = *mainWindow;
        window.SetPageBounds({}, {});
        if (c.LimitLeft) {
            window.SetPageBounds(WaitBound(now + *c.GraceLeft), WaitBound(now + *c.LimitLeft));
        }
        LoadPage();
        ASSERT_FALSE(browser.Renders.empty());
        if (c.Most == milliseconds::zero()) {
            EXPECT_TRUE(browser.PreloadBounds.empty());
            continue;
        }
        ASSERT_EQ(browser.PreloadBounds.size(), 1u);
        EXPECT_GE(browser.PreloadBounds[0], c.Least);
        EXPECT_LE(browser.PreloadBounds[0], c.Most);
    }
}

TEST_F(Capture, AListAddressBoundsEveryWaitOnItsPageUntilTheListLiftsIt) {
    OutputWindow& window = *mainWindow;
    window.SetPageBounds(WaitBound(WaitBound::Clock::now() - std::chrono::seconds(1)), {});
    EXPECT_TRUE(browser.Bound.Passed());
    window.SetPageBounds({}, {});
    EXPECT_FALSE(browser.Bound.Passed());
    EXPECT_EQ(browser.Bound.Cap(std::chrono::seconds(5)), std::chrono::seconds(5));
}

TEST_F(Capture, AListAddressWithoutAPageHasAStuckPageProcessEnded) {
    OutputWindow& window = *mainWindow;
    window.Report(OutputEvent::ListAsksNextAddress);
    EXPECT_TRUE(browser.ToolCalls.empty());
    window.Report(OutputEvent::ListAddressNoPage);
    EXPECT_EQ(browser.ToolCalls, (std::vector<std::string>{"RecoverIfUnresponsive"}));
}

}  // namespace
}  // namespace quoralt
