#include "tests/mainwindow/MainWindowFixture.h"

namespace quoralt {
namespace {

using Navigation = MainWindowFixture;
using Loading = MainWindowFixture;

TEST_F(Navigation, GoSendsTheAddressExactlyAsTyped) {
    for (const char* typed : {"  http://127.0.0.1/a b  ", ""}) {
        Probe(*form).Flags().HeaderPending = false;
        Probe(*form).AddressEntry().set_text(typed);
        Probe(*form).GoButton().clicked();
        EXPECT_EQ(browser.Navigations.back(), typed);
        EXPECT_TRUE(Probe(*form).Flags().HeaderPending);
    }
}

TEST_F(Navigation, EnterInTheAddressFieldRunsGoOnce) {
    Probe(*form).AddressEntry().set_text("http://127.0.0.1/enter");
    const std::size_t before = browser.Navigations.size();
    Probe(*form).AddressEntry().activate();
    // A button activated from the keyboard shows itself pressed for a moment before it clicks.
    ASSERT_TRUE(PumpUntil([&] { return browser.Navigations.size() > before; }, std::chrono::seconds(5)));
    PumpUntil([] { return false; }, std::chrono::milliseconds(400));
    ASSERT_EQ(browser.Navigations.size(), before + 1);
    EXPECT_EQ(browser.Navigations.back(), "http://127.0.0.1/enter");
}

TEST_F(Navigation, AFailingGoIsShownInTheErrorBox) {
    browser.NavigateFailure = "The address is not valid";
    Probe(*form).GoButton().clicked();
    EXPECT_EQ(prompts.Errors, (std::vector<std::string>{"The address is not valid."}));
}

TEST_F(Navigation, TheFirstClickSelectsTheWholeAddressAndLaterClicksDoNot) {
    Probe(*form).AddressEntry().set_text("http://127.0.0.1/page");
    Probe(*form).AddressEntry().select_region(0, 0);
    int start = 0;
    int end = 0;
    form->OnAddressEntryClicked();
    ASSERT_TRUE(Probe(*form).AddressEntry().get_selection_bounds(start, end));
    EXPECT_EQ(end - start, static_cast<int>(Probe(*form).AddressEntry().get_text().size()));
    EXPECT_TRUE(Probe(*form).Flags().AddressSelected);

    Probe(*form).AddressEntry().select_region(3, 3);  // the caret placed by a second click
    form->OnAddressEntryClicked();
    EXPECT_FALSE(Probe(*form).AddressEntry().get_selection_bounds(start, end));

    form->OnAddressEntryLeft();  // tabbed away
    EXPECT_FALSE(Probe(*form).Flags().AddressSelected);
    form->OnAddressEntryClicked();
    EXPECT_TRUE(Probe(*form).AddressEntry().get_selection_bounds(start, end));
}

TEST_F(Navigation, CtrlLPutsTheFocusOnTheWholeAddress) {
    Probe(*form).SaveButton().grab_focus();
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(form->get_window()->gobj()));
    event->key.keyval = GDK_KEY_l;
    event->key.state = GDK_CONTROL_MASK;
    form->event(event);
    gdk_event_free(event);
    EXPECT_TRUE(Probe(*form).AddressEntry().is_focus());
    int start = 0;
    int end = 0;
    ASSERT_TRUE(Probe(*form).AddressEntry().get_selection_bounds(start, end));
    EXPECT_EQ(end - start, static_cast<int>(Probe(*form).AddressEntry().get_text().size()));
}

TEST_F(Navigation, ToolBarCallsTheBrowserAndDropsItsFailures) {
    browser.ToolFailure = "No page to go to";
    for (Gtk::ToolButton* button :
         {&Probe(*form).GoBackButton(), &Probe(*form).GoForwardButton(), &Probe(*form).StopButton(),
          &Probe(*form).ReloadButton(), &Probe(*form).GoHomeButton()}) {
        g_signal_emit_by_name(button->gobj(), "clicked");
    }
    EXPECT_EQ(browser.ToolCalls,
              (std::vector<std::string>{"GoBack", "GoForward", "Stop", "Refresh", "GoHome"}));
    EXPECT_TRUE(prompts.Silent());
    EXPECT_TRUE(Probe(*form).Flags().StopRequested);
    EXPECT_EQ(Probe(*form).StopButton().get_child()->get_tooltip_text(), "Stop");
    EXPECT_EQ(Probe(*form).GoBackButton().get_icon_name(), "go-previous");
}

TEST_F(Loading, DownloadsSwitchTheCaptionBetweenItsLooks) {
    browser.FireDownloadBegin();
    EXPECT_TRUE(Probe(*form).StatusCaption().get_visible());
    EXPECT_EQ(Probe(*form).StatusCaption().Text(), "Loading page ...");
    EXPECT_TRUE(Probe(*form).ProgressTimer().Enabled());
    Probe(*form).StatusCaption().Click();  // nothing to click in this look
    EXPECT_TRUE(browser.Renders.empty());

    browser.FireDownloadComplete();
    EXPECT_EQ(Probe(*form).StatusCaption().Text(), "More data incoming... Click here to stop and grab.");
    EXPECT_EQ(Probe(*form).StatusCaption().CurrentLook(), StatusCaption::Look::MoreData);
    EXPECT_TRUE(Probe(*form).StatusCaption().get_visible());
    EXPECT_TRUE(Probe(*form).ProgressTimer().Enabled());
    Probe(*form).StatusCaption().Click();
    EXPECT_EQ(browser.Renders.size(), 1u);
    EXPECT_FALSE(Probe(*form).StatusCaption().get_visible());
}

TEST_F(Loading, ProgressBarStepsAndStartsOverPastTheEnd) {
    browser.FireDownloadBegin();
    clock.Advance(1000);
    EXPECT_EQ(Probe(*form).Navigation().ProgressPosition(), 100);
    EXPECT_DOUBLE_EQ(Probe(*form).ProgressBar().get_fraction(), 1.0);
    clock.Advance(100);
    EXPECT_EQ(Probe(*form).Navigation().ProgressPosition(), 10);
    browser.FireDocumentComplete(browser.Location);
    EXPECT_EQ(Probe(*form).Navigation().ProgressPosition(), 0);
    EXPECT_DOUBLE_EQ(Probe(*form).ProgressBar().get_fraction(), 0.0);
    clock.Advance(1000);
    EXPECT_EQ(Probe(*form).Navigation().ProgressPosition(), 0);
}

TEST_F(Loading, TimeOutCapturesFiveSecondsAfterTheFirstCompletedTransfer) {
    settings.Timeout = 5;
    std::vector<std::int64_t> captureTimes;
    browser.OnRender = [this, &captureTimes] { captureTimes.push_back(clock.Now()); };
    // A page that never finishes: a transfer completes every 2 seconds.
    for (int transfer = 0; transfer < 5; ++transfer) {
        browser.FireDownloadBegin();
        browser.FireDownloadComplete();
        if (transfer == 0) {
            EXPECT_TRUE(Probe(*form).DownloadTimer().Enabled());
            EXPECT_EQ(Probe(*form).DownloadTimer().Interval(), 5000u);
        }
        clock.Advance(2000);
    }
    ASSERT_FALSE(captureTimes.empty());
    EXPECT_EQ(captureTimes.front(), 5000);
    EXPECT_TRUE(Probe(*form).Flags().PageReady);
}

TEST_F(Loading, TimeOutDoesNotFireEarly) {
    settings.Timeout = 5;
    browser.FireDownloadBegin();
    browser.FireDownloadComplete();
    clock.Advance(4999);
    EXPECT_TRUE(browser.Renders.empty());
    clock.Advance(1);
    EXPECT_EQ(browser.Renders.size(), 1u);
    EXPECT_FALSE(Probe(*form).DownloadTimer().Enabled());
}

TEST_F(Loading, ANewTimeOutValueStartsTheCountAgain) {
    settings.Timeout = 5;
    browser.FireDownloadComplete();
    clock.Advance(4000);
    settings.Timeout = 3;
    browser.FireDownloadComplete();
    clock.Advance(2999);
    EXPECT_TRUE(browser.Renders.empty());
    clock.Advance(1);
    EXPECT_EQ(browser.Renders.size(), 1u);
}

TEST_F(Loading, WithoutATimeOutOnlyGrabNowCaptures) {
    settings.Timeout = 0;
    browser.FireDownloadBegin();
    browser.FireDownloadComplete();
    EXPECT_FALSE(Probe(*form).DownloadTimer().Enabled());
    clock.Advance(3600 * 1000);
    EXPECT_TRUE(browser.Renders.empty());
    Probe(*form).GrabNowButton().clicked();
    EXPECT_EQ(browser.Renders.size(), 1u);
}

TEST_F(Loading, ACompletedDocumentStopsThePendingTimeOut) {
    settings.Timeout = 5;
    browser.FireDownloadComplete();
    browser.FireDocumentComplete(browser.Location);
    EXPECT_FALSE(Probe(*form).DownloadTimer().Enabled());
    clock.Advance(10000);
    EXPECT_EQ(browser.Renders.size(), 1u);
}

}  // namespace
}  // namespace quoralt
