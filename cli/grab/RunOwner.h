#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/grab/InterruptRelay.h"
#include "cli/grab/RunChannel.h"
#include "cli/grab/RunResults.h"
#include "cli/grab/ViewportSize.h"

namespace quoralt {

// A run as its owner, the relay, holds it: workers and the addresses to feed them.
struct OwnedRun {
    std::string WorkerProgram;
    // The user's arguments without the secret ones, and what goes over the channel instead.
    std::vector<std::string> WorkerArguments;
    std::string HandOver;
    std::vector<FedAddress> Addresses;
    // Each address is captured at each of these sizes, in this order, each capture a
    // FedAddress of its own (View: the size's place here).
    std::vector<ViewportSize> Viewports = std::vector<ViewportSize>(1);
    // Worker processes at once, each capturing one address at a time.
    int Jobs = 1;
    // Start-up, each address (from its start, and each of its attempts), and the end.
    WorkerBounds Bounds;
    // The number of addresses the output was planned for, and the PDF hand-over folder.
    std::size_t PlannedCount = 0;
    std::string HandOverFolder;
    // The record of an address an earlier run has done already (--skip-existing), asked
    // just before the address would go to a worker; unset or nullopt: it goes.
    std::function<std::optional<AddressReport>(const FedAddress&)> DoneBefore;
    // A run that grows as it goes (a crawl): told each record before it is taken, and
    // returns the further addresses it leads to. While addresses are out, a worker with
    // nothing to do waits for them rather than ending. Unset: the addresses are all.
    // With several sizes, an address's first size goes first, and its record decides:
    // the other sizes follow it, or are left out with it when it was left out for what
    // the page is.
    std::function<std::vector<FedAddress>(AddressReport&)> Follow;
    // A site's Crawl-delay: above zero, one address at a time, each this long after the
    // last one ended.
    std::chrono::milliseconds Pace{0};
};

// Runs the addresses on up to Jobs workers, feeding each the next address as it answers
// the last, and gives every record to results. A worker that stays silent past its
// bound is ended with its process group, its address fails, and a fresh worker takes
// the rest; so does one that dies. SIGINT or SIGTERM (SIGHUP too) starts no further
// address: workers are told to stop, their addresses end as "stopped", and any worker
// still there after a few seconds is ended with its group. Returns the exit status: 0
// when every address was captured, 1 otherwise, or a worker's status when it could not
// start (2 for a selector that does not parse).
int RunOwnedAddresses(const OwnedRun& run, RunResults& results, bool& stopped);

}  // namespace quoralt
