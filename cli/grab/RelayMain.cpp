// quoralt-grab: reads the command line and the list, then owns the run: it starts the
// worker programs, which hold the browsers, feeds them the addresses, writes the PDF
// document and the report, and stops the run on Ctrl+C.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/Error.h"
#include "cli/grab/GalleryPage.h"
#include "cli/grab/GrabSetup.h"
#include "cli/grab/InterruptRelay.h"
#include "cli/grab/LocalInput.h"
#include "cli/grab/OwnedDocument.h"
#include "cli/grab/RunOwner.h"
#include "cli/grab/RunResults.h"
#include "cli/grab/ServerAccess.h"
#include "cli/grab/crawl/CrawlRun.h"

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

// Where the report goes: a file, or standard output for "-". Null when none is asked for.
std::FILE* OpenReport(const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    if (name == quoralt::StandardInputArgument) {
        return stdout;
    }
    std::FILE* file = std::fopen(name.c_str(), "we");
    if (file == nullptr) {
        throw quoralt::Error("cannot write the report " + name + ": " + std::strerror(errno),
                             quoralt::ErrorKind::FileAccess, name);
    }
    return file;
}

// The local date and time the run starts, as the gallery names it.
std::string RunStartText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&now, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    }
    return text;
}

int RunAll(const quoralt::GrabOptions& options, const quoralt::OutputPlan& plan, quoralt::OwnedRun& run) {
    quoralt::SystemClock clock;
    std::unique_ptr<quoralt::OwnedDocument> document;
    std::FILE* report = nullptr;
    try {
        report = OpenReport(options.ReportFile);
        if (plan.Format == quoralt::OutputFormat::Pdf && !run.Addresses.empty()) {
            document = std::make_unique<quoralt::OwnedDocument>(options, plan, clock);
            document->Open();
            run.HandOverFolder = document->HandOverFolder();
        }
    } catch (const std::exception& error) {
        std::cerr << "quoralt-grab: " << error.what() << "\n";
        return quoralt::GrabFailed;
    }
    std::vector<int> numbers;
    for (const quoralt::FedAddress& address : run.Addresses) {
        numbers.push_back(address.Number);
    }
    quoralt::RunResults results(numbers, static_cast<int>(run.Viewports.size()), document.get(), report);
    // A crawl grows the run from each page's links.
    std::unique_ptr<quoralt::CrawlRun> crawl;
    if (!options.CrawlStart.empty()) {
        crawl = std::make_unique<quoralt::CrawlRun>(options);
        run.Follow = [&](quoralt::AddressReport& record) {
            std::vector<quoralt::FedAddress> found = crawl->Follow(record);
            run.Pace = crawl->Pace();
            for (const std::string& note : crawl->TakeNotes()) {
                results.Say(note);
            }
            return found;
        };
    }
    // --gallery: the run as one page, written when it ends, stopped or not.
    std::vector<quoralt::AddressReport> galleryRecords;
    quoralt::GalleryRun gallery{RunStartText(), run.Addresses.size() * run.Viewports.size(), false,
                                run.Viewports.size() > 1};
    if (!options.Gallery.empty()) {
        results.KeepRecordsIn(galleryRecords);
    }
    bool stopped = false;
    int status = quoralt::RunOwnedAddresses(run, results, stopped);
    if (report != nullptr && report != stdout) {
        std::fclose(report);
    }
    if (document) {
        try {
            if (!document->Finish() && status != quoralt::GrabBadCommandLine) {
                std::cerr << "quoralt-grab: no page was captured, so no PDF file was written\n";
            }
        } catch (const std::exception& error) {
            std::cerr << "quoralt-grab: the PDF file could not be written: " << error.what() << "\n";
            status = quoralt::GrabFailed;
        }
    }
    if (stopped) {
        std::cerr << "quoralt-grab: stopped; the remaining addresses were not captured\n";
    }
    if (!options.Gallery.empty() && status != quoralt::GrabBadCommandLine) {
        gallery.Stopped = stopped;
        try {
            quoralt::WriteGallery(options.Gallery, std::move(galleryRecords), options.CompareWith, gallery);
        } catch (const std::exception& error) {
            std::cerr << "quoralt-grab: the gallery could not be written: " << error.what() << "\n";
            status = quoralt::GrabFailed;
        }
    }
    // --compare-with: a page that changed gives its own status, so a scheduled run can
    // alert; a failure, a comparison that could not be made among them, keeps 1.
    if (status == 0 && results.NotCompared() > 0) {
        status = quoralt::GrabFailed;
    } else if (status == 0 && results.Changed() > 0) {
        status = quoralt::GrabPagesChanged;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    quoralt::GrabOptions options;
    quoralt::OwnedRun run;
    quoralt::OutputPlan plan;
    if (const std::optional<int> status = quoralt::PrepareGrab(arguments, options, run.Addresses, plan)) {
        return *status;
    }
    // A list's line "-" is an address like any other.
    const bool pageOnInput =
        options.ListFile.empty() &&
        std::any_of(run.Addresses.begin(), run.Addresses.end(),
                    [](const quoralt::FedAddress& a) { return a.Address == quoralt::StandardInputArgument; });
    if (pageOnInput) {
        try {
            quoralt::HoldStandardInput();
        } catch (const std::exception& error) {
            std::cerr << "quoralt-grab: " << error.what() << "\n";
            return quoralt::GrabFailed;
        }
    }
    run.Jobs = options.Jobs;
    run.Viewports = options.Viewports;
    run.PlannedCount =
        options.CrawlStart.empty() ? run.Addresses.size() : static_cast<std::size_t>(options.MaxPages);
    run.Bounds.PerAddress =
        std::chrono::seconds(options.MaxWaitSeconds + quoralt::GrabWorkerGraceSeconds + RelayGraceSeconds);
    run.Bounds.Finish = std::chrono::seconds(30);
    BlankSecretArguments(argv, options.SecretArguments);
    run.HandOver = quoralt::EncodeSecrets(options.Secrets);
    if (run.HandOver.size() > quoralt::LargestHandOver) {
        std::cerr << "quoralt-grab: --http-header and --authentication together take at most "
                  << quoralt::LargestHandOver / 1024 << " KB (see --help)\n";
        return quoralt::GrabBadCommandLine;
    }
    // A crawl's workers load such a page all the same, for its links.
    if (plan.SkipExisting && options.CrawlStart.empty()) {
        run.DoneBefore = [&plan](const quoralt::FedAddress& address) {
            return SkippedAsExisting(plan, address);
        };
    }
    run.WorkerProgram = quoralt::GrabWorkerProgram();
    run.WorkerArguments = PublicArguments(arguments, options.SecretArguments);
    return RunAll(options, plan, run);
}
