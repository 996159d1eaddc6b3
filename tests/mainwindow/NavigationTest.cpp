/*
 * Drives the window's address bar, tool bar and page loading through its widgets and handlers,
 * then checks what reached the scripted browser, the prompts and the window's flags. Load events
 * are fired by hand, and the clock moves only when a test advances it, so time-outs are checked to
 * the millisecond. A capture shows as an entry in browser.Renders. Both groups are the same
 * fixture under two names, and each test gets a window of its own.
 */
#include "tests/mainwindow/MainWindowFixture.h"

namespace quoralt {
namespace {

using Navigation = MainWindowFixture;
using Loading = MainWindowFixture;

TEST_F(Navigation, GoSendsTheAddressExactlyAsTyped) {
    // The outer blanks must arrive untrimmed, and an empty address must still be sent.
    for (const char* typed : {"  http://127.0.0.1/a b  ", ""}) {
        // Cleared in each round, or the flag left by the first Go would satisfy the check in the
        // second.
        Probe(*mainWindow).Flags().HeaderPending = false;
        Probe(*mainWindow).AddressEntry().set_text(typed);
        Probe(*mainWindow).GoButton().clicked();
        EXPECT_EQ(browser.Navigations.back(), typed);
        EXPECT_TRUE(Probe(*mainWindow).Flags().HeaderPending);
    }
}

TEST_F(Navigation, EnterInTheAddressFieldRunsGoOnce) {
    Probe(*mainWindow).AddressEntry().set_text("http://127.0.0.1/enter");
    // Counted from here, so that a navigation made while the window opened is left out.
    const std::size_t before = browser.Navigations.size();
    Probe(*mainWindow).AddressEntry().activate();
    // A button activated from the keyboard shows itself pressed for a moment before it clicks.
    ASSERT_TRUE(PumpUntil([&] { return browser.Navigations.size() > before; }, std::chrono::seconds(5)));
    // The condition is never true, so this runs events for the whole 400 ms; a second, late
    // navigation would then break the exact count below.
    PumpUntil([] { return false; }, std::chrono::milliseconds(400));
    ASSERT_EQ(browser.Navigations.size(), before + 1);
    EXPECT_EQ(browser.Navigations.back(), "http://127.0.0.1/enter");
}

TEST_F(Navigation, AFailingGoIsShownInTheErrorBox) {
    // The browser's text has no full stop; the box is expected to show it with one added.
    browser.NavigateFailure = "The address is not valid";
    Probe(*mainWindow).GoButton().clicked();
    EXPECT_EQ(prompts.Errors, (std::vector<std::string>{"The address is not valid."}));
}

TEST_F(Navigation, TheFirstClickSelectsTheWholeAddressAndLaterClicksDoNot) {
    Probe(*mainWindow).AddressEntry().set_text("http://127.0.0.1/page");
    // Starts with nothing selected, so the selection found below can only come from the click
    // handler.
    Probe(*mainWindow).AddressEntry().select_region(0, 0);
    int start = 0;
    int end = 0;
    mainWindow->OnAddressEntryClicked();
    ASSERT_TRUE(Probe(*mainWindow).AddressEntry().get_selection_bounds(start, end));
    // Both sides count characters: 21 for this address.
    EXPECT_EQ(end - start, static_cast<int>(Probe(*mainWindow).AddressEntry().get_text().size()));
    EXPECT_TRUE(Probe(*mainWindow).Flags().AddressSelected);

    Probe(*mainWindow).AddressEntry().select_region(3, 3);  // the caret placed by a second click
    // AddressSelected is still set from the first click, so this one must leave the caret alone;
    // get_selection_bounds returns false when nothing is selected.
    mainWindow->OnAddressEntryClicked();
    EXPECT_FALSE(Probe(*mainWindow).AddressEntry().get_selection_bounds(start, end));

    // Leaving the field clears the flag, which makes the next click a first click again.
    mainWindow->OnAddressEntryLeft();  // tabbed away
    EXPECT_FALSE(Probe(*mainWindow).Flags().AddressSelected);
    mainWindow->OnAddressEntryClicked();
    EXPECT_TRUE(Probe(*mainWindow).AddressEntry().get_selection_bounds(start, end));
}

TEST_F(Navigation, CtrlLPutsTheFocusOnTheWholeAddress) {
    // The focus starts on another widget, so the check below cannot pass on a focus the entry
    // already had.
    Probe(*mainWindow).SaveButton().grab_focus();
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops a reference on the event's window, so the event must be given one of
    // its own.
    event->key.window = GDK_WINDOW(g_object_ref(mainWindow->get_window()->gobj()));
    event->key.keyval = GDK_KEY_l;
    event->key.state = GDK_CONTROL_MASK;
    mainWindow->event(event);
    gdk_event_free(event);
    EXPECT_TRUE(Probe(*mainWindow).AddressEntry().is_focus());
    int start = 0;
    int end = 0;
    ASSERT_TRUE(Probe(*mainWindow).AddressEntry().get_selection_bounds(start, end));
    EXPECT_EQ(end - start, static_cast<int>(Probe(*mainWindow).AddressEntry().get_text().size()));
}

TEST_F(Navigation, ToolBarCallsTheBrowserAndDropsItsFailures) {
    // Set for the whole test: each button's call must be recorded although it fails, and a failure
    // must not keep the next button from working.
    browser.ToolFailure = "No page to go to";
    // The stop request reaches the output before the browser stops.
    std::vector<std::string> callsWhenStopAsked;
    MainWindow::OutputHooks hooks;
    // Copies the calls made up to the moment of the hook. With Stop third in the row, the copy
    // holds GoBack and GoForward only if the hook runs before the browser's Stop.
    hooks.BrowserStopped = [&] { callsWhenStopAsked = browser.ToolCalls; };
    mainWindow->SetOutputHooks(std::move(hooks));
    for (Gtk::ToolButton* button : {&Probe(*mainWindow).GoBackButton(), &Probe(*mainWindow).GoForwardButton(),
                                    &Probe(*mainWindow).StopButton(), &Probe(*mainWindow).ReloadButton(),
                                    &Probe(*mainWindow).GoHomeButton()}) {
        // Gtk::ToolButton has no clicked() call as Gtk::Button has, so the signal is emitted by
        // name.
        g_signal_emit_by_name(button->gobj(), "clicked");
    }
    EXPECT_EQ(browser.ToolCalls,
              (std::vector<std::string>{"GoBack", "GoForward", "Stop", "Refresh", "GoHome"}));
    // Unlike a failing Go, a failing tool button opens no box.
    EXPECT_TRUE(prompts.Silent());
    EXPECT_EQ(callsWhenStopAsked, (std::vector<std::string>{"GoBack", "GoForward"}));
    // GTK's tool items put their tooltip on the child widget, so it is read from there.
    EXPECT_EQ(Probe(*mainWindow).StopButton().get_child()->get_tooltip_text(), "Stop");
    EXPECT_EQ(Probe(*mainWindow).GoBackButton().get_icon_name(), "go-previous");
}

TEST_F(Loading, DownloadsSwitchTheCaptionBetweenItsLooks) {
    browser.FireDownloadBegin();
    EXPECT_TRUE(Probe(*mainWindow).StatusCaption().get_visible());
    EXPECT_EQ(Probe(*mainWindow).StatusCaption().Text(), "Loading page ...");
    EXPECT_TRUE(Probe(*mainWindow).ProgressTimer().Enabled());
    Probe(*mainWindow).StatusCaption().Click();  // nothing to click in this look
    EXPECT_TRUE(browser.Renders.empty());

    browser.FireDownloadComplete();
    EXPECT_EQ(Probe(*mainWindow).StatusCaption().Text(),
              "More data incoming... Click here to stop and grab.");
    EXPECT_EQ(Probe(*mainWindow).StatusCaption().CurrentLook(), StatusCaption::Look::MoreData);
    EXPECT_TRUE(Probe(*mainWindow).StatusCaption().get_visible());
    // The transfer is over but the document is not complete, so the progress keeps running.
    EXPECT_TRUE(Probe(*mainWindow).ProgressTimer().Enabled());
    // In this look a click captures at once and takes the caption away.
    Probe(*mainWindow).StatusCaption().Click();
    EXPECT_EQ(browser.Renders.size(), 1u);
    EXPECT_FALSE(Probe(*mainWindow).StatusCaption().get_visible());
}

TEST_F(Loading, ProgressBarStepsAndStartsOverPastTheEnd) {
    browser.FireDownloadBegin();
    clock.Advance(1000);
    EXPECT_EQ(Probe(*mainWindow).Navigation().ProgressPosition(), 100);
    EXPECT_DOUBLE_EQ(Probe(*mainWindow).ProgressBar().get_fraction(), 1.0);
    // The position gains 100 in the first second. Another 100 ms would make it 110, which is past
    // the end, so it starts over at 10 and not at 0.
    clock.Advance(100);
    EXPECT_EQ(Probe(*mainWindow).Navigation().ProgressPosition(), 10);
    browser.FireDocumentComplete(browser.Location);
    EXPECT_EQ(Probe(*mainWindow).Navigation().ProgressPosition(), 0);
    EXPECT_DOUBLE_EQ(Probe(*mainWindow).ProgressBar().get_fraction(), 0.0);
    // Another second changes nothing: the completed document stopped the stepping as well as
    // resetting the bar.
    clock.Advance(1000);
    EXPECT_EQ(Probe(*mainWindow).Navigation().ProgressPosition(), 0);
}

TEST_F(Loading, TimeOutCapturesFiveSecondsAfterTheFirstCompletedTransfer) {
    settings.Timeout = 5;
    std::vector<std::int64_t> captureTimes;
    // Transfers complete at 0, 2000, 4000, 6000 and 8000 ms. If each one restarted the count, the
    // last would be due at 13000, after the loop ends at 10000, and nothing would be captured.
    browser.OnRender = [this, &captureTimes] { captureTimes.push_back(clock.Now()); };
    // A page that never finishes: a transfer completes every 2 seconds.
    for (int transfer = 0; transfer < 5; ++transfer) {
        browser.FireDownloadBegin();
        browser.FireDownloadComplete();
        if (transfer == 0) {
            EXPECT_TRUE(Probe(*mainWindow).DownloadTimer().Enabled());
            EXPECT_EQ(Probe(*mainWindow).DownloadTimer().Interval(), 5000u);
        }
        clock.Advance(2000);
    }
    ASSERT_FALSE(captureTimes.empty());
    // Only the first capture is checked, since transfers go on completing after it.
    EXPECT_EQ(captureTimes.front(), 5000);
    EXPECT_TRUE(Probe(*mainWindow).Flags().PageReady);
}

TEST_F(Loading, TimeOutDoesNotFireEarly) {
    settings.Timeout = 5;
    browser.FireDownloadBegin();
    browser.FireDownloadComplete();
    clock.Advance(4999);
    EXPECT_TRUE(browser.Renders.empty());
    clock.Advance(1);
    EXPECT_EQ(browser.Renders.size(), 1u);
    // The time-out fires once and is then off; it does not repeat every five seconds.
    EXPECT_FALSE(Probe(*mainWindow).DownloadTimer().Enabled());
}

TEST_F(Loading, ANewTimeOutValueStartsTheCountAgain) {
    settings.Timeout = 5;
    browser.FireDownloadComplete();
    clock.Advance(4000);
    // The new value takes effect at the next completed transfer: at 4000 ms the count restarts
    // with 3000, so the capture is due at 7000. Silence up to 6999 also shows that the old count,
    // due at 5000, was dropped.
    settings.Timeout = 3;
    browser.FireDownloadComplete();
    clock.Advance(2999);
    EXPECT_TRUE(browser.Renders.empty());
    clock.Advance(1);
    EXPECT_EQ(browser.Renders.size(), 1u);
}

TEST_F(Loading, WithoutATimeOutOnlyGrabNowCaptures) {
    // Zero means no time-out at all, not an immediate one: the timer is never enabled and an hour
    // passes without a capture.
    settings.Timeout = 0;
    browser.FireDownloadBegin();
    browser.FireDownloadComplete();
    EXPECT_FALSE(Probe(*mainWindow).DownloadTimer().Enabled());
    clock.Advance(3600 * 1000);
    EXPECT_TRUE(browser.Renders.empty());
    Probe(*mainWindow).GrabNowButton().clicked();
    EXPECT_EQ(browser.Renders.size(), 1u);
}

TEST_F(Loading, ACompletedDocumentStopsThePendingTimeOut) {
    settings.Timeout = 5;
    browser.FireDownloadComplete();
    browser.FireDocumentComplete(browser.Location);
    EXPECT_FALSE(Probe(*mainWindow).DownloadTimer().Enabled());
    clock.Advance(10000);
    // The one capture comes from the completed document; a time-out left running would have added
    // a second at 5000 ms.
    EXPECT_EQ(browser.Renders.size(), 1u);
}

}  // namespace
}  // namespace quoralt
