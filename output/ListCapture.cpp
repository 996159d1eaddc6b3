/*
 * Walks a list of web addresses through the output window one at a time, on top of the window's
 * own events. RunList prepares an address, GoAndWait starts it, and WaitForCapture polls until the
 * page is ready, a failure is reported or time runs out; RunList then saves or logs. The wait
 * sleeps and handles pending events in turn, and DownloadBegan, the two capture reports and
 * Abandon only set fields that the wait reads on its next round. Those fields are reset before
 * each address is started, so nothing left from the previous page decides the next one.
 */
#include "output/ListCapture.h"

#include <algorithm>

#include "base/Error.h"
#include "output/AddressList.h"
#include "output/OutputTexts.h"

namespace quoralt {
namespace {

FileDialogOptions ListDialogOptions(const std::string& initialFolder) {
    FileDialogOptions options;
    options.Title = "Select the ASCII list";
    options.InitialFolder = initialFolder;
    options.Filters.push_back({"All files", {"*"}});
    return options;
}

// Gives the command back its caption and handler however the list ends.
class CommandRestorer {
public:
    CommandRestorer(OutputWindow& window, std::function<void()> grab, CaptureSession& session)
        : window_(window), grab_(std::move(grab)), session_(session) {}
    // Runs on a cancelled dialog, a finished list and an exception alike, so no exit path has to
    // restore the command itself.
    ~CommandRestorer() {
        session_.EndList();
        window_.SetGrabFromListAction(kGrabFromListCaption, grab_);
        window_.SetListLabelVisible(false);
    }
    CommandRestorer(const CommandRestorer&) = delete;
    CommandRestorer& operator=(const CommandRestorer&) = delete;

private:
    OutputWindow& window_;
    std::function<void()> grab_;
    CaptureSession& session_;
};

// Bounds the window's page for one address of the list, and lifts the bounds
// however the address ends: they are the list's alone.
class PageBoundsScope {
public:
    PageBoundsScope(OutputWindow& window, const WaitBound& wholePage, const WaitBound& preload)
        : window_(window) {
        window_.SetPageBounds(wholePage, preload);
    }
    ~PageBoundsScope() { window_.SetPageBounds({}, {}); }
    PageBoundsScope(const PageBoundsScope&) = delete;
    PageBoundsScope& operator=(const PageBoundsScope&) = delete;

private:
    OutputWindow& window_;
};

}  // namespace

ListCapture::ListCapture(OutputContext& context, CaptureSession& session, SavePipeline& save,
                         MessagePump& pump, ListCaptureLimits limits)
    : context_(context), session_(session), save_(save), pump_(pump), limits_(limits) {}

void ListCapture::GrabFromList() {
    // The window keeps handling events while a list runs, so this can be entered again; a second
    // run would reset the fields the first is waiting on.
    if (Running()) {
        return;
    }
    OutputWindow& window = context_.window;
    // Checked before anything is changed, so this exit has nothing to restore.
    if (!context_.settings.FormatChosen(OutputFormat::Pdf)) {
        context_.prompts.ShowNotice(kListNeedsPdfNotice);
        return;
    }
    window.SetListLabelVisible(true);
    window.SetGrabFromListAction(kStopCaption, [this] { StopClick(); });
    abandoned_ = false;
    // The list counts as begun before the file dialog opens; the restorer below ends it again if
    // the dialog is cancelled.
    session_.BeginList();
    const CommandRestorer restorer(
        window, [this] { GrabFromList(); }, session_);

    const std::optional<std::string> listFile =
        context_.prompts.AskOpenFile(ListDialogOptions(context_.settings.Path()));
    if (!listFile) {
        return;
    }
    RunList(ReadAddressListFile(*listFile));
}

void ListCapture::RunList(const std::vector<std::string>& addresses) {
    OutputWindow& window = context_.window;
    for (const std::string& address : addresses) {
        // Lets a closing window be noticed before the next address is touched. A stop request is
        // not looked at here, only once an address is done.
        pump_.ProcessPending();
        if (abandoned_) {
            return;
        }
        const std::string shown = AddressForLog(address);
        context_.log.AppendLine("Grabbing webpage from list : " + shown);
        if (const std::optional<std::string> reason = ReasonNotAnAddress(address)) {
            // Never loaded: the browser would start nothing and the wait would be for nothing.
            context_.log.AppendLine("Webpage could not be grabbed (" + *reason + ") : " + shown);
            // The continue below skips the stop check at the end of the loop, so it is repeated
            // here.
            if (session_.State().StopRequested) {
                return;
            }
            continue;
        }
        window.SetAddressText(address);
        pump_.ProcessPending();
        if (abandoned_) {
            return;
        }
        // Cleared before Go, because WaitForCapture takes a ready page as this address's result.
        window.SetPageReady(false);
        window.Report(OutputEvent::ListAsksNextAddress);
        reported_ = Outcome::Waiting;
        downloadBegun_ = false;

        // Every wait of this address, the browser's own included, ends by its deadline.
        const auto started = WaitBound::Clock::now();
        // The preload gets the shorter limit and the whole page the longer one, so the grace
        // remains for capturing what has loaded.
        const PageBoundsScope bounds(window, WaitBound(started + WatchdogLimit()),
                                     WaitBound(started + AddressLimit()));
        // The same limit again on the pump's clock, which is the one WaitForCapture compares with.
        const std::int64_t watchdogAt = pump_.MonotonicMilliseconds() + WatchdogLimit().count();
        session_.SetWaiting(true);
        Outcome outcome = GoAndWait(address, watchdogAt);
        session_.SetWaiting(false);
        // The wait reads the clock before it looks at the page, so the limit can pass in between;
        // a page that late is logged as overdue and not saved.
        if (outcome == Outcome::Captured && pump_.MonotonicMilliseconds() >= watchdogAt) {
            outcome = Outcome::Overdue;
        }
        switch (outcome) {
            case Outcome::Captured:
                // As a click on the Save button: a disabled Save does nothing.
                stage_ = "saving";
                if (window.SaveEnabled()) {
                    save_.OnSaveClicked();
                }
                break;
            case Outcome::Blank:
                context_.log.AppendLine("Nothing to grab, the page is blank : " + shown);
                break;
            case Outcome::Failed:
                context_.log.AppendLine("Webpage could not be grabbed : " + shown);
                break;
            case Outcome::NotStarted:
                context_.log.AppendLine("Webpage could not be grabbed (not a web address) : " + shown);
                break;
            case Outcome::Overdue:
                context_.log.AppendLine("Webpage could not be grabbed within " +
                                        std::to_string(WatchdogLimit().count() / 1000) +
                                        " s (stopped while " + stage_ + ") : " + shown);
                break;
            case Outcome::Abandoned:
                return;
            // GoAndWait has already logged an unusable address, and WaitForCapture never returns
            // Waiting.
            case Outcome::Unusable:
            case Outcome::Waiting:
                break;
        }
        if (!window.PageReady()) {
            // No page came of this address, so none will enable Close PDF again.
            window.Report(OutputEvent::ListAddressNoPage);
        }
        // Looked at only after the switch, so a page captured when Stop was clicked is still
        // saved.
        if (session_.State().StopRequested) {
            return;
        }
    }
}

ListCapture::Outcome ListCapture::GoAndWait(const std::string& address, std::int64_t watchdogAt) {
    // Only Go is covered, and only for Error; what Save throws leaves RunList and ends the list.
    try {
        context_.window.Go();
    } catch (const Error& error) {
        // An address the browser cannot go to (an empty line, say) is one line of
        // the list, not the end of it.
        context_.log.AppendLine(std::string("Webpage could not be grabbed (") + error.what() +
                                ") : " + AddressForLog(address));
        return Outcome::Unusable;
    }
    return WaitForCapture(address, watchdogAt);
}

ListCapture::Outcome ListCapture::WaitForCapture(const std::string& address, std::int64_t watchdogAt) {
    OutputWindow& window = context_.window;
    // Counted from the return of Go, while watchdogAt was fixed before it: time spent inside Go
    // comes out of the grace.
    const std::int64_t goneAt = pump_.MonotonicMilliseconds();
    const std::int64_t deadline = goneAt + AddressLimit().count();
    bool forced = false;
    stage_ = "loading";
    for (;;) {
        if (abandoned_) {
            return Outcome::Abandoned;
        }
        const std::int64_t now = pump_.MonotonicMilliseconds();
        // With the default limits, 2000 ms without a download, a report or a forced capture ends
        // the address here instead of using up its full limit.
        if (!downloadBegun_ && !forced && reported_ == Outcome::Waiting &&
            now - goneAt >= limits_.StartMilliseconds) {
            // The browser starts a load for any web address at once.
            return Outcome::NotStarted;
        }
        if (now >= watchdogAt) {
            return Outcome::Overdue;
        }
        // A forced capture is of this address whatever the browser reported before.
        if (downloadBegun_ || forced) {
            if (window.PageReady()) {
                return Outcome::Captured;
            }
            if (reported_ != Outcome::Waiting) {
                return reported_;
            }
        }
        if (forced) {
            // "Grab now!" captures at once; a page it could not capture is given up.
            return Outcome::Failed;
        }
        if (pump_.MonotonicMilliseconds() >= deadline) {
            context_.log.AppendLine("Webpage did not complete in time, grabbing it as it stands : " +
                                    AddressForLog(address));
            forced = true;
            stage_ = "capturing";
            // The next round starts without a sleep or pending events: either the page is ready by
            // then or the address has failed.
            window.GrabNow();
            continue;
        }
        // The pause keeps the loop from spinning; the events handled after it are what change the
        // fields tested above.
        pump_.SleepMilliseconds(limits_.SleepMilliseconds);
        pump_.ProcessPending();
    }
}

std::chrono::milliseconds ListCapture::AddressLimit() const {
    // A negative setting counts as 0 and 70000 as 65535. With 30 and the default limits, a page is
    // captured as it stands after 120 + 30 = 150 s and given up at 165 s.
    const int timeoutSeconds = std::clamp(context_.settings.DownloadTimeout(), 0, 65535);
    return limits_.PerAddress + std::chrono::seconds(timeoutSeconds);
}

std::chrono::milliseconds ListCapture::WatchdogLimit() const { return AddressLimit() + limits_.Grace; }

void ListCapture::StopClick() { session_.RequestStop(); }

// Reached from event handling while the wait is on. A further download for the same address clears
// the result again, so the last one to begin counts.
void ListCapture::DownloadBegan() {
    if (!Running()) {
        return;
    }
    downloadBegun_ = true;
    // Whatever completed before belongs to the page that was cut short.
    context_.window.SetPageReady(false);
    reported_ = Outcome::Waiting;
}

void ListCapture::CaptureSkippedBlankPage() {
    // The first report stands until another download begins; a later one does not overwrite it.
    if (Running() && reported_ == Outcome::Waiting) {
        reported_ = Outcome::Blank;
    }
}

void ListCapture::CaptureFailed() {
    if (Running() && reported_ == Outcome::Waiting) {
        reported_ = Outcome::Failed;
    }
}

// Only sets the flag; the loops return at their next check, and the restorer then runs as usual.
void ListCapture::Abandon() { abandoned_ = true; }

}  // namespace quoralt
