// quoralt-grab: reads the command line, then runs the worker program, which holds the
// browser, and relays Ctrl+C to it alone.
#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/grab/GrabSetup.h"
#include "cli/grab/InterruptRelay.h"
#include "cli/grab/LocalInput.h"

namespace {

// What an address may take beyond the worker's own bound, after which the relay ends
// the worker.
constexpr int RelayGraceSeconds = 10;

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    quoralt::GrabOptions options;
    std::vector<std::string> addresses;
    quoralt::OutputPlan plan;
    if (const std::optional<int> status = quoralt::PrepareGrab(arguments, options, addresses, plan)) {
        return *status;
    }
    // A list's line "-" is an address like any other.
    if (options.ListFile.empty() &&
        std::find(addresses.begin(), addresses.end(), quoralt::StandardInputArgument) != addresses.end()) {
        try {
            quoralt::HoldStandardInput();
        } catch (const std::exception& error) {
            std::cerr << "quoralt-grab: " << error.what() << "\n";
            return quoralt::GrabFailed;
        }
    }
    quoralt::WorkerBounds bounds;
    bounds.AddressCount = static_cast<int>(addresses.size());
    bounds.PerAddress =
        std::chrono::seconds(options.MaxWaitSeconds + quoralt::GrabWorkerGraceSeconds + RelayGraceSeconds);
    bounds.Finish = std::chrono::seconds(60 + 2 * bounds.AddressCount);
    return quoralt::RunWorkerWithRelay(quoralt::GrabWorkerProgram(), arguments, bounds);
}
