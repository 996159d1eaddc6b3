#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/commands/MessagePump.h"
#include "app/commands/OutputContext.h"
#include "app/commands/SavePipeline.h"
#include "output/CaptureSession.h"

namespace quoralt {

struct ListCaptureLimits {
    // How long one address may take when no download time-out is set: quoralt-grab's
    // default --max-wait. With a time-out, the time-out is the address's limit.
    std::chrono::seconds PerAddress{120};
};

// Grab from list: every address of a list file is loaded, captured and saved into the
// open PDF document, while the window stays usable. The command turns into "Stop!"
// while the list runs. An address that gives no page is logged with its reason and
// the list goes on; no page is ever saved under another address than its own.
class ListCapture {
public:
    ListCapture(OutputContext& context, CaptureSession& session, SavePipeline& save, MessagePump& pump,
                ListCaptureLimits limits = {});

    // The whole list capture. Failures of the list file and of Save propagate after
    // the command is restored; no address ends the list.
    void GrabFromList();
    // "Stop!": the wait for the current address ends at once, that page is not
    // saved, and the list ends.
    void StopClick();
    bool Running() const { return session_.State().ListRunning; }
    // The window is closing: the list ends at once, without another page.
    void Abandon();

private:
    void RunList(const std::vector<std::string>& addresses);
    // Loads, captures and saves one address; false when the list must end.
    bool GrabAddress(const std::string& address);
    std::chrono::seconds AddressLimit() const;
    bool StopAsked() const { return abandoned_ || session_.State().StopRequested; }

    OutputContext& context_;
    CaptureSession& session_;
    SavePipeline& save_;
    MessagePump& pump_;
    ListCaptureLimits limits_;
    bool abandoned_ = false;
};

}  // namespace quoralt
