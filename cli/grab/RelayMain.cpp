// quoralt-grab: reads the command line, then runs the worker program, which holds the
// browser, and relays Ctrl+C to it alone.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/grab/GrabSetup.h"
#include "cli/grab/InterruptRelay.h"
#include "cli/grab/LocalInput.h"
#include "cli/grab/ServerAccess.h"

namespace {

// What an address may take beyond the worker's own bound, after which the relay ends
// the worker.
constexpr int RelayGraceSeconds = 10;

// The arguments without the secret ones, for the worker's command line.
std::vector<std::string> PublicArguments(const std::vector<std::string>& arguments,
                                         const std::vector<std::size_t>& secret) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (std::find(secret.begin(), secret.end(), i) == secret.end()) {
            kept.push_back(arguments[i]);
        }
    }
    return kept;
}

// ps reads a process's arguments from its memory: blank the secret ones there, so they
// show only for the moment before this runs (--authentication @FILE avoids even that).
void BlankSecretArguments(char** argv, const std::vector<std::size_t>& secret) {
    for (const std::size_t i : secret) {
        const std::string argument = argv[i + 1];
        if (argument == "--authentication" || argument == "--http-header") {
            continue;  // the option's name; its value follows
        }
        const bool joined =
            argument.starts_with("--authentication=") || argument.starts_with("--http-header=");
        const std::size_t start = joined ? argument.find('=') + 1 : 0;
        std::memset(argv[i + 1] + start, 'x', argument.size() - start);
    }
}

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
    BlankSecretArguments(argv, options.SecretArguments);
    const std::string secrets = quoralt::EncodeSecrets(options.Secrets);
    if (secrets.size() > quoralt::LargestHandOver) {
        std::cerr << "quoralt-grab: --http-header and --authentication together take at most "
                  << quoralt::LargestHandOver / 1024 << " KB (see --help)\n";
        return quoralt::GrabBadCommandLine;
    }
    return quoralt::RunWorkerWithRelay(quoralt::GrabWorkerProgram(),
                                       PublicArguments(arguments, options.SecretArguments), bounds, secrets);
}
