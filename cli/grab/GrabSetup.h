#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/grab/GrabOptions.h"
#include "cli/grab/OutputPlan.h"
#include "cli/grab/RunChannel.h"

namespace quoralt {

// The exit statuses of quoralt-grab beside 0 (every address captured).
constexpr int GrabFailed = 1;
constexpr int GrabBadCommandLine = 2;
// --compare-with: every address captured, and some page changed since the earlier run.
constexpr int GrabPagesChanged = 3;

// What an address may take beyond --max-wait in the worker, where it then fails naming
// the stage.
constexpr int GrabWorkerGraceSeconds = 15;

// The hidden first argument by which the relay starts the worker, followed by the
// channel's descriptor and the relay's process id.
inline const std::string RelayWorkerFlag = "--relay-worker";

// Reads the command line, the cookie file and the list (from standard input for
// --list -), takes the share --shard gives, numbered by their place from 1, and plans
// the output. Prints help, the version or what is wrong, and returns the exit status
// when the run ends here.
std::optional<int> PrepareGrab(const std::vector<std::string>& arguments, GrabOptions& options,
                               std::vector<FedAddress>& addresses, OutputPlan& plan);

// The worker program: beside quoralt-grab in the build, in the program's own folder
// under libexec once installed.
std::string GrabWorkerProgram();

}  // namespace quoralt
