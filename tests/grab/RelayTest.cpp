// The run's owner and its bounds, with this test program as the worker: started again
// with the hidden worker flag, it plays the worker the environment names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cli/grab/InterruptRelay.h"
#include "cli/grab/RunChannel.h"
#include "cli/grab/RunOwner.h"
#include "cli/grab/RunReport.h"
#include "cli/grab/RunResults.h"

namespace quoralt {
namespace {

using Steady = std::chrono::steady_clock;

// What the owner printed on standard error and wrote to the report, and its result.
struct OwnerRun {
    // Stays at -1 if the owner never returned a value, so a test that expects 0, 1 or 3 cannot
    // pass by accident.
    int Status = -1;
    std::string Err;
    std::vector<std::string> Report;
    double Seconds = 0;
};

// Reads from the start whatever position the writes left behind: rewind goes back to byte 0, then
// blocks of up to 4096 bytes are appended until fread returns 0. An empty file gives an empty
// string. The file stays open, and closing it is the caller's job.
std::string ReadAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, n);
    }
    return text;
}

// Runs the owner in this process against workers that play the named part. The part travels in the
// environment, which PlayWorker reads in the child, so it has to be set before the owner starts
// anything. Standard error is swapped for the whole process while the owner runs, so two calls
// must not overlap.
OwnerRun RunOwner(const char* worker, const std::vector<std::string>& addresses, int jobs = 1,
                  const std::vector<std::string>& doneBefore = {}) {
    ::setenv("QUORALT_TEST_WORKER", worker, 1);
    OwnedRun run;
    // With nothing done before, the callback stays unset. Otherwise it answers for the listed
    // addresses with a skipped record and returns nullopt for the rest, which leaves those to a
    // worker.
    if (!doneBefore.empty()) {
        run.DoneBefore = [doneBefore](const FedAddress& fed) -> std::optional<AddressReport> {
            if (std::find(doneBefore.begin(), doneBefore.end(), fed.Address) == doneBefore.end()) {
                return std::nullopt;
            }
            AddressReport report;
            report.Number = fed.Number;
            report.Address = fed.Address;
            report.Skipped = true;
            report.ErrorKind = ErrorKinds::Skipped;
            return report;
        };
    }
    // The link leads to the program that is running, so the worker is this same test binary and
    // main sends it to PlayWorker once it sees the hidden flag.
    run.WorkerProgram = "/proc/self/exe";
    run.Jobs = jobs;
    // Short bounds let the tests of hanging workers finish in seconds. The expected messages quote
    // these values ("within 2 s"), so a change here has to be made there too.
    run.Bounds.StartUp = std::chrono::seconds(2);
    run.Bounds.PerAddress = std::chrono::seconds(2);
    run.Bounds.Finish = std::chrono::seconds(2);
    std::vector<int> numbers;
    // Numbers count from 1 and are the same in both lists: the address at index 0 is fed as number
    // 1, and the results expect a number 1.
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        run.Addresses.push_back(FedAddress{static_cast<int>(i + 1), addresses[i]});
        numbers.push_back(static_cast<int>(i + 1));
    }
    std::FILE* report = std::tmpfile();
    RunResults results(numbers, 1, nullptr, report);

    // Anything still buffered has to go to the real standard error before the descriptor is
    // swapped, or it would end up in the captured text.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    std::FILE* capture = std::tmpfile();
    ::dup2(::fileno(capture), STDERR_FILENO);
    const auto start = Steady::now();
    OwnerRun result;
    bool stopped = false;
    result.Status = RunOwnedAddresses(run, results, stopped);
    result.Seconds = std::chrono::duration<double>(Steady::now() - start).count();
    // Flushed while the descriptor still leads to the capture file; after the swap back, leftover
    // text would miss Err.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // Descriptor 2 was a duplicate of this file's descriptor, so the owner's output is in the file
    // although nothing was written through the FILE object itself.
    result.Err = ReadAll(capture);
    std::fclose(capture);
    const std::string lines = ReadAll(report);
    std::fclose(report);
    // Only text closed by a newline counts as a record: "a\nb\n" gives "a" and "b", and the search
    // from position 4 then finds no newline and stops.
    for (std::size_t from = 0, end; (end = lines.find('\n', from)) != std::string::npos; from = end + 1) {
        result.Report.push_back(lines.substr(from, end - from));
    }
    return result;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RunOwner, AWorkerThatNeverStartsIsEndedAfterTheStartUpBound) {
    const OwnerRun run = RunOwner("silent", {"http://a/"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "quoralt-grab: the browser did not start within 2 s\n");
    EXPECT_EQ(run.Report, std::vector<std::string>{});
    // Well above the 2 s bound, so a slow machine passes but an owner that waits on the silent
    // worker does not.
    EXPECT_LT(run.Seconds, 10.0);
}

// The worker returns 3 before it tells the owner it is ready. That status becomes the run's own,
// no address gets a record, and the owner does not wait for a bound to pass.
TEST(RunOwner, AWorkerThatCannotStartGivesItsStatus) {
    const OwnerRun run = RunOwner("exit3", {"http://a/", "http://b/"}, 2);
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Report, std::vector<std::string>{});
    EXPECT_LT(run.Seconds, 5.0);
}

// A worker that hangs or dies costs its address; a fresh worker takes the rest.
TEST(RunOwner, AnAddressWhoseWorkerHangsOrDiesFailsAndTheRunGoesOn) {
    // With the default single job the records come in the order of the addresses, which lets the
    // loop below compare them by index.
    const OwnerRun run = RunOwner("answers", {"http://a/", "http://hang/", "http://die/", "http://d/"});
    EXPECT_EQ(run.Status, 1);
    // Has to stop the test on a mismatch, since the loop indexes the four expected entries by the
    // report's size.
    ASSERT_EQ(run.Report.size(), 4u) << run.Err;
    const struct {
        const char* Address;
        const char* Status;
        const char* Error;
        const char* Message;
    } expected[] = {
        {"http://a/", "captured", "null", "null"},
        {"http://hang/", "failed", "\"timeout\"",
         "No answer within 2 s while capturing; its worker was ended"},
        {"http://die/", "failed", "\"process-ended\"",
         "the browser's worker was ended by signal 9 (SIGKILL); out of memory?"},
        {"http://d/", "captured", "null", "null"},
    };
    for (std::size_t i = 0; i < run.Report.size(); ++i) {
        const std::string& line = run.Report[i];
        EXPECT_TRUE(Has(line, std::string("\"address\":\"") + expected[i].Address + "\"")) << line;
        EXPECT_TRUE(Has(line, std::string("\"status\":\"") + expected[i].Status + "\"")) << line;
        // The expected error carries its own quotes where it is a string, so a bare null and a
        // quoted kind are told apart.
        EXPECT_TRUE(Has(line, std::string("\"error\":") + expected[i].Error)) << line;
        EXPECT_TRUE(Has(line, expected[i].Message)) << line;
    }
    EXPECT_LT(run.Seconds, 15.0);
}

// Addresses an earlier run did go to no worker; when all were done, none is started
// (this worker would end the run with status 3).
TEST(RunOwner, AddressesDoneBeforeGoToNoWorker) {
    const OwnerRun allDone = RunOwner("exit3", {"http://a/", "http://b/"}, 2, {"http://a/", "http://b/"});
    EXPECT_EQ(allDone.Status, 0) << allDone.Err;
    ASSERT_EQ(allDone.Report.size(), 2u);
    for (const std::string& line : allDone.Report) {
        EXPECT_TRUE(Has(line, "\"status\":\"skipped\"")) << line;
    }

    const OwnerRun someDone = RunOwner("answers", {"http://a/", "http://b/", "http://c/"}, 1, {"http://b/"});
    EXPECT_EQ(someDone.Status, 0) << someDone.Err;
    ASSERT_EQ(someDone.Report.size(), 3u);
    // Comparing the two answers checks both directions: b/ must be skipped, and no other address
    // may be.
    for (const std::string& line : someDone.Report) {
        // Only b/ skipped; the others captured by the worker, which names itself in the title.
        EXPECT_EQ(Has(line, "\"status\":\"skipped\""), Has(line, "http://b/")) << line;
        EXPECT_EQ(Has(line, "\"title\":\"worker "), !Has(line, "http://b/")) << line;
    }
}

TEST(RunOwner, SeveralWorkersShareTheAddresses) {
    std::vector<std::string> addresses;
    for (int i = 1; i <= 6; ++i) {
        addresses.push_back("http://page" + std::to_string(i) + "/");
    }
    // Each page takes its worker half a second, so one worker alone would need at least 3 s for
    // the six. That leaves the others time to come up and take a share.
    const OwnerRun run = RunOwner("answers-slowly", addresses, 3);
    EXPECT_EQ(run.Status, 0) << run.Err;
    ASSERT_EQ(run.Report.size(), 6u);
    // Each record names the worker that made it.
    std::vector<std::string> workers;
    for (const std::string& line : run.Report) {
        // The title's text starts 9 characters after the match, the length of "title":" with its
        // three quotes and the colon, and runs to the next quote.
        const std::size_t at = line.find("\"title\":\"");
        ASSERT_NE(at, std::string::npos) << line;
        workers.push_back(line.substr(at + 9, line.find('"', at + 9) - at - 9));
    }
    // unique drops only neighbours that are equal, so the names are sorted first; what is left is
    // one entry per worker process.
    std::sort(workers.begin(), workers.end());
    workers.erase(std::unique(workers.begin(), workers.end()), workers.end());
    // Three were started; one that came up late may have had nothing left to take.
    EXPECT_GE(workers.size(), 2u);
}

// The worker's parts, run in the child: it answers each address with a record, named
// after its own process so a test can tell the workers apart.
int PlayWorker(int channel) {
    WorkerChannel::Open(channel);
    const std::string part = std::getenv("QUORALT_TEST_WORKER");
    // Leaves before Ready is told, so the owner sees a worker that ended during its start.
    if (part == "exit3") {
        return 3;
    }
    // Never tells Ready and never ends by itself, so only the owner's start-up bound can finish
    // it.
    if (part == "silent") {
        for (;;) {
            ::pause();
        }
    }
    WorkerChannel::Tell(Ready);
    while (const std::optional<std::string> line = WorkerChannel::ReadLine(std::chrono::seconds(10))) {
        const std::optional<FedAddress> fed = ParseAddressMessage(*line);
        // A line that does not parse as an address ends the worker normally, with status 0.
        if (!fed) {
            return 0;
        }
        // The address and the stage are told before the worker hangs or dies. The timeout message
        // the test expects, "while capturing", names this stage.
        WorkerChannel::Tell("address " + std::to_string(fed->Number) + " " + fed->Address);
        WorkerChannel::Tell("stage capturing");
        if (fed->Address == "http://hang/") {
            for (;;) {
                ::pause();
            }
        }
        if (fed->Address == "http://die/") {
            ::raise(SIGKILL);  // as the kernel's out-of-memory killer ends a worker
        }
        if (part == "answers-slowly") {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        AddressReport report;
        report.Number = fed->Number;
        report.Address = fed->Address;
        report.Captured = true;
        report.Attempts = 1;
        // The process id differs between workers alive at the same time, which is what the sharing
        // test counts.
        report.Title = "worker " + std::to_string(::getpid());
        WorkerChannel::Tell(RecordPrefix + EncodeRecord(report));
    }
    return 0;
}

}  // namespace
}  // namespace quoralt

// The worker flag is looked at before GoogleTest starts, so a child plays its part and returns
// instead of running the tests again. The argument after the flag is the channel's descriptor
// number.
int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--relay-worker") == 0) {
        return quoralt::PlayWorker(std::atoi(argv[2]));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
