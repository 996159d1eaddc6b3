/*
 * Checks what the main window does with a page once the browser has loaded it: the picture, its
 * text, the selection, the status caption and the state of the commands. A test sets plain fields
 * on the fixture's settings and fake browser, then fires browser events or calls LoadAndCapture.
 * It reads the result from the window through Probe and from the calls the fake recorded. Fields
 * set on the fake stay in force until they are changed, and its records keep growing, so a test
 * that runs several steps on one window has to reset what must not carry over. GoogleTest builds a
 * new fixture for each test, so no window or fake is shared between tests.
 */
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "tests/mainwindow/MainWindowFixture.h"

namespace quoralt {
namespace {

using Capture = MainWindowFixture;
using Commands4 = std::array<bool, 4>;

TEST_F(Capture, ACompletedPageGoesWholeIntoThePreview) {
    settings.Pdf = false;
    // Text that differs from the page's address, so the later check proves that the completion
    // overwrote the field.
    Probe(*mainWindow).AddressEntry().set_text("typed text");
    LoadPage();
    // The fake records the size each render was asked for. That size comes from PageScrollSize,
    // 800 by 1200 by default, so the picture has to match the full page and not the visible part.
    ASSERT_EQ(browser.Renders.size(), 1u);
    EXPECT_EQ(browser.Renders[0].X, 800);
    EXPECT_EQ(browser.Renders[0].Y, 1200);
    EXPECT_EQ(Probe(*mainWindow).Preview().Image().Width(), 800);
    EXPECT_EQ(Probe(*mainWindow).Preview().Image().Height(), 1200);
    EXPECT_TRUE(Probe(*mainWindow).Preview().Model().FitMode());
    // Fit mode has to bring the 1200 px high page within the view's height, whatever that height
    // is, and then no scroll bars are needed.
    EXPECT_LE(Probe(*mainWindow).Preview().Model().ContentHeight(),
              Probe(*mainWindow).Preview().Model().ViewHeight());
    EXPECT_FALSE(Probe(*mainWindow).Preview().ScrollBarsShown());
    EXPECT_TRUE(Probe(*mainWindow).Flags().PageReady);
    EXPECT_TRUE(Probe(*mainWindow).Flags().HeaderPending);
    EXPECT_EQ(Probe(*mainWindow).AddressEntry().get_text(), browser.Location);
    EXPECT_FALSE(Probe(*mainWindow).StatusCaption().get_visible());
    EXPECT_FALSE(Probe(*mainWindow).ProgressTimer().Enabled());
    EXPECT_EQ(Probe(*mainWindow).Navigation().ProgressPosition(), 0);
    // The order is Save, Create new PDF, Close PDF, Grab from list. With PDF output off, a
    // finished capture leaves Save and Grab from list on and both PDF commands off.
    EXPECT_EQ(Commands(), (Commands4{true, false, false, true}));
    EXPECT_TRUE(prompts.Silent());
}

// The preview keeps the text of its own capture, whatever the page says by the time
// it is saved; with "Searchable PDF" off nothing is taken.
TEST_F(Capture, ThePreviewKeepsTheTextTakenWithItsPicture) {
    browser.Text.Title = "A page";
    browser.Text.Words = {{"captured", {1, 2, 3, 4}, false}};
    // Runs inside RenderWholePage, before the picture is returned. The expected word "captured"
    // therefore holds only if the text was taken before the render began; text taken afterwards
    // would read "changed".
    browser.OnRender = [this] { browser.Text.Words[0].Text = "changed"; };
    LoadPage();
    const PageText* text = mainWindow->PreviewText();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Words.size(), 1u);
    EXPECT_EQ(text->Words[0].Text, "captured");
    EXPECT_EQ(text->Title, "A page");

    // The count is checked before and after the second load: staying at 1 shows that the page is
    // not even asked for its text when the setting is off, rather than asked and the answer
    // dropped.
    EXPECT_EQ(browser.TextTakes, 1);
    settings.PdfTextOn = false;
    LoadPage();
    // A null result also shows that the text of the first capture does not linger beside the new
    // picture.
    EXPECT_EQ(mainWindow->PreviewText(), nullptr);
    EXPECT_EQ(browser.TextTakes, 1);
}

TEST_F(Capture, APageCutAtTheCeilingSaysSoInTheCaptionAndTheLog) {
    // LastCut returns this text after a render. An empty string means that nothing was left out,
    // which is why clearing it below is enough to make the next page count as whole.
    browser.Cut = "cut at 5,000 of 20,000 px (MaxHeight)";
    LoadPage();
    EXPECT_TRUE(Probe(*mainWindow).Flags().PageReady);
    ASSERT_TRUE(Probe(*mainWindow).StatusCaption().get_visible());
    EXPECT_EQ(Probe(*mainWindow).StatusCaption().Text(), "Captured the top of the page: " + browser.Cut);
    // The log entry puts the page's address before the same sentence the caption shows, so a cut
    // can be traced to its page after the caption has gone.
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
        // None of these addresses equals the browser's Location, yet each completion has to give
        // one more render. The address passed with the event must not reach the address field,
        // which follows LocationURL instead.
        browser.FireDocumentComplete(frame);
    }
    EXPECT_EQ(browser.Renders.size(), 3u);
    EXPECT_EQ(Probe(*mainWindow).AddressEntry().get_text(),
              browser.Location);  // the top-level address every time
}

// One row of the selection tests. An empty Before means that nothing is selected when the page
// arrives, and an empty After means that nothing may be selected once it is captured.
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
    // Puts in a picture of the same size as the coming page, so that a Before rectangle such as
    // 30, 40, 500, 900 lies within a picture when it is selected.
    Probe(*mainWindow).Preview().TakeBitmap(RasterImage(800, 1200));
    if (c.Before) {
        Probe(*mainWindow).Preview().Select(c.Before->X1, c.Before->Y1, c.Before->X2, c.Before->Y2);
    }
    LoadPage();
    ASSERT_TRUE(Probe(*mainWindow).Flags().PageReady);
    // Asserted rather than expected, so that the rectangles are compared only when a selection
    // exists on both sides.
    ASSERT_EQ(Probe(*mainWindow).Preview().HasSelection(), c.After.has_value());
    if (c.After) {
        EXPECT_EQ(Probe(*mainWindow).Preview().Selection(), *c.After);
    }
}

// A stored rectangle is cut to the page, so 10, 20, 5000, 5000 on 800 by 1200 ends at 800, 1200,
// and its corners are put in order, so 300, 200, 100, 50 becomes 100, 50, 300, 200. Four zeros
// count as no stored rectangle and change nothing. The last argument names each test after its
// row; GoogleTest needs these names to be unique and made of letters, digits or underscores.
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
    // A valid rectangle that differs from the one selected by hand below, so the test would notice
    // if the stored one were applied although Auto is off.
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
    // The first load set this flag. It is cleared by hand so that the check below can tell whether
    // the blank page set it again.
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
    // PdfClosed left only Create new PDF on. The completion then turned on Save and Grab from
    // list, which gives on, on, off, on. The full rule for PDF output with no open document would
    // give off, on, off, off, so this result shows that it was not applied to a blank page.
    EXPECT_EQ(Commands(), (Commands4{true, true, false, true}));
}

TEST_F(Capture, GrabNowWithAboutBlankOnShowCapturesNothing) {
    browser.FireDownloadBegin();
    // The page on show decides here, not the address typed below: with the blank page shown
    // nothing is rendered, yet the caption and the two commands are still released from the
    // loading state.
    browser.Shown = "about:blank";
    Probe(*mainWindow).AddressEntry().set_text("http://127.0.0.1:9/still-loading");
    Probe(*mainWindow).GrabNowButton().clicked();
    EXPECT_TRUE(browser.Renders.empty());
    EXPECT_FALSE(Probe(*mainWindow).StatusCaption().get_visible());
    EXPECT_TRUE(Probe(*mainWindow).SaveAction().Enabled());
    EXPECT_TRUE(Probe(*mainWindow).GrabFromListAction().Enabled());
}

TEST_F(Capture, ANonHtmlDocumentShowsTheErrorAndLeavesPageReadyFalse) {
    // PageScrollSize throws this, which comes before any render; hence the empty Renders below.
    // The window adds the full stop that the prompt shows.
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
    // The fake records the render and then throws. The failure stays set until reset, so the later
    // completion succeeds only because it is removed first.
    browser.RenderFailure = "Image is too large";
    browser.FireDocumentComplete(browser.Location);
    EXPECT_EQ(prompts.Errors, (std::vector<std::string>{"Image is too large."}));
    EXPECT_FALSE(Probe(*mainWindow).Flags().PageReady);
    // A picture of 1 by 1 is what a cleared preview holds; the 800 by 1200 page of the first load
    // must not remain as if it were the new one.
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
    // The open state is handed over before each load, because the capture reads it when it applies
    // the rule. With PDF output on, an open document turns on all but Create new PDF, and without
    // one only Create new PDF is on.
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
    // Loading switches off just Save and Grab from list; the two PDF commands keep the state they
    // had from the window's creation.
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
        std::optional<seconds> Limit;  // none: not in a list
        milliseconds LoadTakes;
        milliseconds Least;
        milliseconds Most;  // zero: no pass at all
    };
    // The pass gets the smaller of 10 s and what is left of the limit. With 4 s the bound may be
    // anything from 3 to 4 s, which allows for time used before the pass. With 1 s and a load of
    // 1.1 s nothing is left, so the pass is skipped but the page is still captured.
    const Case cases[] = {
        {"alone", std::nullopt, milliseconds(0), seconds(10), seconds(10)},
        {"limit far off", seconds(60), milliseconds(0), seconds(10), seconds(10)},
        {"limit near", seconds(4), milliseconds(0), seconds(3), seconds(4)},
        {"limit passed while loading", seconds(1), milliseconds(1100), milliseconds(0), milliseconds(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        browser.PreloadBounds.clear();
        browser.Renders.clear();
        if (c.Limit) {
            browser.Load = [&c](const std::string&, const std::function<bool()>&) {
                // A real sleep, since the limit is measured against the running clock.
                std::this_thread::sleep_for(c.LoadTakes);
                return LoadOutcome{LoadOutcome::Kind::AsItStands, "captured while still loading"};
            };
            const ListPage page =
                mainWindow->LoadAndCapture(browser.Location, *c.Limit, [] { return false; });
            EXPECT_EQ(page.Outcome, ListPage::Result::AsItStands);
        } else {
            LoadPage();
        }
        ASSERT_FALSE(browser.Renders.empty());
        if (c.Most == milliseconds::zero()) {
            EXPECT_TRUE(browser.PreloadBounds.empty());
            // Without a pass there is no first bound to read, so the checks below must be skipped.
            continue;
        }
        ASSERT_EQ(browser.PreloadBounds.size(), 1u);
        EXPECT_GE(browser.PreloadBounds[0], c.Least);
        EXPECT_LE(browser.PreloadBounds[0], c.Most);
    }
}

// Every wait on a list address's page ends by its limit and a short grace for the
// capture; the bound goes with the address.
TEST_F(Capture, AListAddressBoundsEveryWaitOnItsPageUntilItEnds) {
    std::optional<std::chrono::nanoseconds> leftWhileLoading;
    browser.Load = [&](const std::string&, const std::function<bool()>&) {
        // Cap gives back the shorter of the time asked for and the time left, so asking for an
        // hour reveals what is left. For a limit of 5 s it lies above 6 and up to 7 s, the surplus
        // being the grace for the capture.
        leftWhileLoading = browser.Bound.Cap(std::chrono::hours(1));
        return LoadOutcome{LoadOutcome::Kind::Complete, {}};
    };
    const ListPage page =
        mainWindow->LoadAndCapture(browser.Location, std::chrono::seconds(5), [] { return false; });
    EXPECT_EQ(page.Outcome, ListPage::Result::Captured);
    ASSERT_TRUE(leftWhileLoading.has_value());
    EXPECT_GT(*leftWhileLoading, std::chrono::seconds(6));
    EXPECT_LE(*leftWhileLoading, std::chrono::seconds(7));
    EXPECT_FALSE(browser.Bound.Passed());
    // Five hours come back uncut, so the bound set for the address has been lifted.
    EXPECT_EQ(browser.Bound.Cap(std::chrono::hours(5)), std::chrono::hours(5));
    ASSERT_EQ(browser.LoadLimitsSeen.size(), 1u);
    EXPECT_EQ(browser.LoadLimitsSeen[0].MaxWait, std::chrono::seconds(5));
}

// While a list address loads, its loader decides: a completion the browser reports is
// not captured by the window, "Grab now!" takes the page as it stands, and an address
// that fails or is stopped leaves the preview and the page flags as they were.
TEST_F(Capture, WhileAListAddressLoadsTheLoaderDecidesWhatIsCaptured) {
    struct Case {
        const char* Name;
        LoadOutcome Loaded;
        bool Stop;
        ListPage::Result Expected;
        std::string Reason;
    };
    // In the last row the loader reports a failure, but a stop was asked for as well. The stop
    // wins: the result is Stopped and the loader's reason is dropped.
    const Case cases[] = {
        {"completes", {LoadOutcome::Kind::Complete, {}}, false, ListPage::Result::Captured, ""},
        {"fails",
         {LoadOutcome::Kind::Failed, "The page could not be loaded: Connection refused"},
         false,
         ListPage::Result::NotLoaded,
         "The page could not be loaded: Connection refused"},
        {"stopped", {LoadOutcome::Kind::Failed, "Interrupted"}, true, ListPage::Result::Stopped, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        browser.Renders.clear();
        browser.ToolCalls.clear();
        browser.AsItStandsAsked = 0;
        bool stopAsked = false;
        // Runs inside LoadAndCapture and plays a whole load as the browser would report it, so the
        // window receives the completion while the loader is still at work.
        browser.Load = [&](const std::string&, const std::function<bool()>& stopRequested) {
            browser.FireDownloadBegin();
            browser.FireDownloadComplete();
            browser.FireDocumentComplete(browser.Location);
            EXPECT_TRUE(browser.Renders.empty());  // the window did not capture on its own
            mainWindow->OnGrabNowClicked();
            EXPECT_EQ(browser.AsItStandsAsked, 1);
            // The callback given to LoadAndCapture reads this variable by reference, so setting it
            // here is a stop asked for in mid-load, and stopRequested must report it at once.
            stopAsked = c.Stop;
            EXPECT_EQ(stopRequested(), c.Stop);
            return c.Loaded;
        };
        const ListPage page =
            mainWindow->LoadAndCapture(browser.Location, std::chrono::seconds(30), [&] { return stopAsked; });
        EXPECT_EQ(page.Outcome, c.Expected);
        EXPECT_EQ(page.Reason, c.Reason);
        const bool captured = c.Expected == ListPage::Result::Captured;
        EXPECT_EQ(browser.Renders.size(), captured ? 1u : 0u);
        EXPECT_EQ(Probe(*mainWindow).Flags().PageReady, captured);
        // Nothing of a failed or stopped address is loading any more, and a page that
        // stopped answering is not left to the next address.
        const auto called = [&](const char* name) {
            return std::count(browser.ToolCalls.begin(), browser.ToolCalls.end(), name);
        };
        // Both endings without a page call Stop once, but recovery is tried only after a failure,
        // not when the user stopped the list.
        EXPECT_EQ(called("Stop"), captured ? 0 : 1);
        EXPECT_EQ(called("RecoverIfUnresponsive"), c.Expected == ListPage::Result::NotLoaded ? 1 : 0);
        EXPECT_FALSE(Probe(*mainWindow).StatusCaption().get_visible());
    }
}

// "Grab now!" captures the page on show under its own address, not the address that is
// still waiting for its first bytes.
TEST_F(Capture, GrabNowTakesThePageOnShowUnderItsOwnAddress) {
    LoadPage();
    browser.Shown = browser.Location;
    // Location now names the address being loaded, while Shown keeps the page that is visible. The
    // capture must put the visible page's address back into the field.
    browser.Location = "http://127.0.0.1:9/never-answers";
    Probe(*mainWindow).AddressEntry().set_text(browser.Location);
    browser.Renders.clear();
    mainWindow->OnGrabNowClicked();
    EXPECT_EQ(browser.Renders.size(), 1u);
    EXPECT_EQ(Probe(*mainWindow).AddressEntry().get_text(), *browser.Shown);

    browser.Shown = "";  // nothing was ever shown
    EXPECT_THROW(mainWindow->OnGrabNowClicked(), Error);
}

}  // namespace
}  // namespace quoralt
