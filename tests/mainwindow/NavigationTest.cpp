#include "tests/mainwindow/MainWindowFixture.h"

namespace quoralt {
namespace {

using Navigation = MainWindowFixture;
using Loading = MainWindowFixture;

TEST_F(Navigation, GoSendsTheAddressExactlyAsTyped) {
    for (const char* typed : {"  http://127.0.0.1/a b  ", ""}) {
        form->Flags.HeaderPending = false;
        form->addressEntry_.set_text(typed);
        form->goButton_.clicked();
        EXPECT_EQ(browser.Navigations.back(), typed);
        EXPECT_TRUE(form->Flags.HeaderPending);
    }
}

TEST_F(Navigation, EnterInTheAddressFieldRunsGoOnce) {
    form->addressEntry_.set_text("http://127.0.0.1/enter");
    const std::size_t before = browser.Navigations.size();
    form->addressEntry_.activate();
    // A button activated from the keyboard shows itself pressed for a moment before it clicks.
    ASSERT_TRUE(PumpUntil([&] { return browser.Navigations.size() > before; }, std::chrono::seconds(5)));
    PumpUntil([] { return false; }, std::chrono::milliseconds(400));
    ASSERT_EQ(browser.Navigations.size(), before + 1);
    EXPECT_EQ(browser.Navigations.back(), "http://127.0.0.1/enter");
}

TEST_F(Navigation, AFailingGoIsShownInTheErrorBox) {
    browser.NavigateFailure = "The address is not valid";
    form->goButton_.clicked();
    EXPECT_EQ(prompts.Errors, (std::vector<std::string>{"The address is not valid."}));
}

TEST_F(Navigation, TheFirstClickSelectsTheWholeAddressAndLaterClicksDoNot) {
    form->addressEntry_.set_text("http://127.0.0.1/page");
    form->addressEntry_.select_region(0, 0);
    int start = 0;
    int end = 0;
    form->OnAddressEntryClicked();
    ASSERT_TRUE(form->addressEntry_.get_selection_bounds(start, end));
    EXPECT_EQ(end - start, static_cast<int>(form->addressEntry_.get_text().size()));
    EXPECT_TRUE(form->Flags.AddressSelected);

    form->addressEntry_.select_region(3, 3);  // the caret placed by a second click
    form->OnAddressEntryClicked();
    EXPECT_FALSE(form->addressEntry_.get_selection_bounds(start, end));

    form->OnAddressEntryLeft();  // tabbed away
    EXPECT_FALSE(form->Flags.AddressSelected);
    form->OnAddressEntryClicked();
    EXPECT_TRUE(form->addressEntry_.get_selection_bounds(start, end));
}

TEST_F(Navigation, CtrlLPutsTheFocusOnTheWholeAddress) {
    form->saveButton_.grab_focus();
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(form->get_window()->gobj()));
    event->key.keyval = GDK_KEY_l;
    event->key.state = GDK_CONTROL_MASK;
    form->event(event);
    gdk_event_free(event);
    EXPECT_TRUE(form->addressEntry_.is_focus());
    int start = 0;
    int end = 0;
    ASSERT_TRUE(form->addressEntry_.get_selection_bounds(start, end));
    EXPECT_EQ(end - start, static_cast<int>(form->addressEntry_.get_text().size()));
}

TEST_F(Navigation, ToolBarCallsTheBrowserAndDropsItsFailures) {
    browser.ToolFailure = "No page to go to";
    for (Gtk::ToolButton* button : {&form->goBackButton_, &form->goForwardButton_, &form->stopButton_,
                                    &form->reloadButton_, &form->goHomeButton_}) {
        g_signal_emit_by_name(button->gobj(), "clicked");
    }
    EXPECT_EQ(browser.ToolCalls,
              (std::vector<std::string>{"GoBack", "GoForward", "Stop", "Refresh", "GoHome"}));
    EXPECT_TRUE(prompts.Silent());
    EXPECT_TRUE(form->Flags.StopRequested);
    EXPECT_EQ(form->stopButton_.get_child()->get_tooltip_text(), "Stop");
    EXPECT_EQ(form->goBackButton_.get_icon_name(), "go-previous");
}

TEST_F(Loading, DownloadsSwitchTheCaptionBetweenItsLooks) {
    browser.FireDownloadBegin();
    EXPECT_TRUE(form->statusCaption_.get_visible());
    EXPECT_EQ(form->statusCaption_.Text(), "Loading page ...");
    EXPECT_TRUE(form->progressTimer_.Enabled());
    form->statusCaption_.Click();  // nothing to click in this look
    EXPECT_TRUE(browser.Renders.empty());

    browser.FireDownloadComplete();
    EXPECT_EQ(form->statusCaption_.Text(), "More data incoming... Click here to stop and grab.");
    EXPECT_EQ(form->statusCaption_.CurrentLook(), StatusCaption::Look::MoreData);
    EXPECT_TRUE(form->statusCaption_.get_visible());
    EXPECT_TRUE(form->progressTimer_.Enabled());
    form->statusCaption_.Click();
    EXPECT_EQ(browser.Renders.size(), 1u);
    EXPECT_FALSE(form->statusCaption_.get_visible());
}

TEST_F(Loading, ProgressBarStepsAndStartsOverPastTheEnd) {
    browser.FireDownloadBegin();
    clock.Advance(1000);
    EXPECT_EQ(form->Navigation.ProgressPosition(), 100);
    EXPECT_DOUBLE_EQ(form->progressBar_.get_fraction(), 1.0);
    clock.Advance(100);
    EXPECT_EQ(form->Navigation.ProgressPosition(), 10);
    browser.FireDocumentComplete(browser.Location);
    EXPECT_EQ(form->Navigation.ProgressPosition(), 0);
    EXPECT_DOUBLE_EQ(form->progressBar_.get_fraction(), 0.0);
    clock.Advance(1000);
    EXPECT_EQ(form->Navigation.ProgressPosition(), 0);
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
            EXPECT_TRUE(form->downloadTimer_.Enabled());
            EXPECT_EQ(form->downloadTimer_.Interval(), 5000u);
        }
        clock.Advance(2000);
    }
    ASSERT_FALSE(captureTimes.empty());
    EXPECT_EQ(captureTimes.front(), 5000);
    EXPECT_TRUE(form->Flags.PageReady);
}

TEST_F(Loading, TimeOutDoesNotFireEarly) {
    settings.Timeout = 5;
    browser.FireDownloadBegin();
    browser.FireDownloadComplete();
    clock.Advance(4999);
    EXPECT_TRUE(browser.Renders.empty());
    clock.Advance(1);
    EXPECT_EQ(browser.Renders.size(), 1u);
    EXPECT_FALSE(form->downloadTimer_.Enabled());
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
    EXPECT_FALSE(form->downloadTimer_.Enabled());
    clock.Advance(3600 * 1000);
    EXPECT_TRUE(browser.Renders.empty());
    form->grabNowButton_.clicked();
    EXPECT_EQ(browser.Renders.size(), 1u);
}

TEST_F(Loading, ACompletedDocumentStopsThePendingTimeOut) {
    settings.Timeout = 5;
    browser.FireDownloadComplete();
    browser.FireDocumentComplete(browser.Location);
    EXPECT_FALSE(form->downloadTimer_.Enabled());
    clock.Advance(10000);
    EXPECT_EQ(browser.Renders.size(), 1u);
}

}  // namespace
}  // namespace quoralt
