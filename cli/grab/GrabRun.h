#pragma once

#include <string>
#include <vector>

#include "cli/grab/GrabOptions.h"
#include "cli/grab/OutputPlan.h"

namespace quoralt {

// Requests to end the run early, counted by the signal handlers: any ends the run
// after the current step; 2 or more also end the wait for the current address.
struct StopRequests {
    int Count = 0;
};

// A worker's place in the run.
struct WorkerRole {
    // Where PDF pages are handed to the owner of the document (PageHandOver.h).
    std::string HandOverFolder;
    // The first worker tells what holds for all (the sandbox's notice).
    bool TellsNotices = true;
};

// The worker's run: takes one address after another from the run's owner over the
// channel, loads, captures and saves it in a hidden browser, with --retries, and
// answers each with its record. Needs an initialised GTK. Returns the exit status: 0
// once the owner has no more addresses or the run is stopped, 2 for a selector that
// does not parse, 1 when the browser cannot be prepared.
int RunGrab(const GrabOptions& options, const OutputPlan& plan, const WorkerRole& role,
            const StopRequests& stop);

}  // namespace quoralt
