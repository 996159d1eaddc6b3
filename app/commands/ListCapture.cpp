/*
 * Takes a list of addresses through the window one at a time and saves what they give through the
 * Save pipeline. GrabFromList turns the command into Stop, asks for the file and passes its
 * addresses to RunList, which calls GrabAddress until one returns false. The pump handles events
 * between the steps, so Stop or a closing window only sets a flag while the list is still on the
 * call stack; StopAsked() is read after each pump and each load.
 */
#include "app/commands/ListCapture.h"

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
    // Runs on each way out of GrabFromList once the list has begun: a cancelled file dialog, a
    // stop, the end of the list, or an exception from reading the file or from Save.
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

}  // namespace

ListCapture::ListCapture(OutputContext& context, CaptureSession& session, SavePipeline& save,
                         MessagePump& pump, ListCaptureLimits limits)
    : context_(context), session_(session), save_(save), pump_(pump), limits_(limits) {}

void ListCapture::GrabFromList() {
    // Pumped events can call this again while the first call is still on the stack; a second list
    // must not start inside the first.
    if (Running()) {
        return;
    }
    OutputWindow& window = context_.window;
    if (!context_.settings.FormatChosen(OutputFormat::Pdf)) {
        context_.prompts.ShowNotice(kListNeedsPdfNotice);
        return;
    }
    window.SetListLabelVisible(true);
    window.SetGrabFromListAction(kStopCaption, [this] { StopClick(); });
    // The flag outlives a list, so one left from an earlier Abandon() would end this list before
    // its first address.
    abandoned_ = false;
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
    for (const std::string& address : addresses) {
        // The stop check comes after the pump, so a click handled just now ends the list before
        // another address is started.
        pump_.ProcessPending();
        if (StopAsked() || !GrabAddress(address)) {
            return;
        }
    }
}

bool ListCapture::GrabAddress(const std::string& address) {
    OutputWindow& window = context_.window;
    const std::string shown = AddressForLog(address);
    context_.log.AppendLine("Grabbing webpage from list : " + shown);
    if (const std::optional<std::string> reason = ReasonNotAnAddress(address)) {
        // Never loaded: the browser would start nothing.
        context_.log.AppendLine("Webpage could not be grabbed (" + *reason + ") : " + shown);
        return !StopAsked();
    }
    window.SetAddressText(address);
    pump_.ProcessPending();
    // The second pump shows the new address and may bring a Stop click; leaving here means that
    // nothing has been reported or loaded yet.
    if (StopAsked()) {
        return false;
    }
    window.Report(OutputEvent::ListAsksNextAddress);
    session_.SetWaiting(true);
    const ListPage page = window.LoadAndCapture(address, AddressLimit(), [this] { return StopAsked(); });
    session_.SetWaiting(false);
    bool saved = false;
    switch (page.Outcome) {
        case ListPage::Result::AsItStands:
            context_.log.AppendLine("Webpage did not complete in time, grabbing it as it stands (" +
                                    page.Reason + ") : " + shown);
            [[fallthrough]];
        case ListPage::Result::Captured:
            // As a click on the Save button: a disabled Save does nothing.
            if (window.SaveEnabled()) {
                save_.OnSaveClicked();
                saved = true;
            }
            break;
        case ListPage::Result::NotLoaded:
        case ListPage::Result::NotCaptured:
            context_.log.AppendLine("Webpage could not be grabbed (" + page.Reason + ") : " + shown);
            break;
        case ListPage::Result::Stopped:
            break;
    }
    if (!saved) {
        // No page came of this address, so none will enable Close PDF again.
        window.Report(OutputEvent::ListAddressNoPage);
    }
    if (StopAsked()) {
        // An abandoned list ends without a log line, since its window is closing; a stopped one
        // names the address only if it was not saved.
        if (!abandoned_) {
            context_.log.AppendLine(saved ? std::string(kListStoppedLine)
                                          : std::string(kListStoppedLine) + "; not grabbed : " + shown);
        }
        return false;
    }
    return true;
}

// A setting of 30 gives 30 seconds and 90000 is cut to 65535; 0 or a negative value gives
// limits_.PerAddress, 120 seconds by default.
std::chrono::seconds ListCapture::AddressLimit() const {
    const int timeoutSeconds = std::clamp(context_.settings.DownloadTimeout(), 0, 65535);
    return timeoutSeconds > 0 ? std::chrono::seconds(timeoutSeconds) : limits_.PerAddress;
}

void ListCapture::StopClick() { session_.RequestStop(); }

void ListCapture::Abandon() { abandoned_ = true; }

}  // namespace quoralt
