#pragma once

#include <chrono>
#include <string>

#include "output/CaptureSession.h"
#include "output/MessagePump.h"
#include "output/OutputContext.h"
#include "output/SavePipeline.h"

namespace quoralt {

struct ListCaptureLimits {
    // How long one address may take before its page is captured as it stands; the
    // download time-out setting comes on top, so the limit never cuts it short.
    std::chrono::milliseconds PerAddress{120000};
    // The pause between two rounds of pending events while waiting for a page.
    int SleepMilliseconds = 5;
    // Beyond PerAddress and the time-out, what capturing the page as it stands may
    // take before the address fails, naming the stage it was in.
    std::chrono::milliseconds Grace{15000};
    // An address for which the browser has begun no download by then is no web address.
    int StartMilliseconds = 2000;
};

// Grab from list: every address of a list file is loaded, captured and saved into the
// open PDF document, while the window stays usable. The command turns into "Stop!"
// while the list runs.
class ListCapture {
public:
    ListCapture(OutputContext& context, CaptureSession& session, SavePipeline& save, MessagePump& pump,
                ListCaptureLimits limits = {});

    // The whole list capture. Failures of the list file and of Save propagate after
    // the command is restored; no address ends the list.
    void GrabFromList();
    // "Stop!": the list ends after the page being loaded has been saved.
    void StopClick();
    bool Running() const { return session_.State().ListRunning; }

    // A download of the page has begun. Only what completes after it belongs to the
    // address the list asked for: a completion of the page before (a load that the
    // new address cut short) is not taken for it.
    void DownloadBegan();
    // The main window's capture reports what happened to a completed document:
    // the blank page, which is never captured, and a capture that failed. Either ends
    // the wait for the current address, which then counts as done.
    void CaptureSkippedBlankPage();
    void CaptureFailed();
    // The window is closing: the list ends at once, without another page.
    void Abandon();

private:
    enum class Outcome { Waiting, Captured, Blank, Failed, Unusable, NotStarted, Overdue, Abandoned };

    void RunList(const std::vector<std::string>& addresses);
    // Clicks Go for the address and waits for its page. An address the browser
    // refuses is logged and counts as done.
    Outcome GoAndWait(const std::string& address, std::int64_t watchdogAt);
    Outcome WaitForCapture(const std::string& address, std::int64_t watchdogAt);
    std::chrono::milliseconds AddressLimit() const;
    // AddressLimit and the grace: past it the address fails whatever its stage.
    std::chrono::milliseconds WatchdogLimit() const;

    OutputContext& context_;
    CaptureSession& session_;
    SavePipeline& save_;
    MessagePump& pump_;
    ListCaptureLimits limits_;
    bool abandoned_ = false;
    bool downloadBegun_ = false;
    Outcome reported_ = Outcome::Waiting;
    // What the current address is doing, for the watchdog's log line.
    std::string stage_ = "loading";
};

}  // namespace quoralt
