#pragma once

#include <string>
#include <vector>

#include "cli/grab/GrabOptions.h"
#include "cli/grab/OutputPlan.h"

namespace quoralt {

// Requests to end the run early, counted by the signal handlers: the first ends the
// run after the current address, the second ends the wait for the current address too.
struct StopRequests {
    int Count = 0;
};

// Loads, captures and saves every address in turn in a hidden browser, one line per
// address on standard error. Needs an initialised GTK. Returns the exit status: 0 when
// every address was captured, 1 otherwise. A PDF document is completed in every case.
int RunGrab(const GrabOptions& options, const OutputPlan& plan, const std::vector<std::string>& addresses,
            const StopRequests& stop);

}  // namespace quoralt
