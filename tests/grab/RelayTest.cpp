// The relay's bounds, with this test program as the worker: started again with the
// hidden worker flag, it plays the worker the environment names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "cli/grab/InterruptRelay.h"

namespace quoralt {
namespace {

using Steady = std::chrono::steady_clock;

// What the relay printed on standard error, and its result.
struct RelayRun {
    int Status = -1;
    std::string Err;
    double Seconds = 0;
};

RelayRun RunRelay(const char* worker, const WorkerBounds& bounds) {
    ::setenv("QUORALT_TEST_WORKER", worker, 1);
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    std::FILE* capture = std::tmpfile();
    ::dup2(::fileno(capture), STDERR_FILENO);
    const auto start = Steady::now();
    RelayRun run;
    run.Status = RunWorkerWithRelay("/proc/self/exe", {}, bounds);
    run.Seconds = std::chrono::duration<double>(Steady::now() - start).count();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::rewind(capture);
    char buffer[4096];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;) {
        run.Err.append(buffer, n);
    }
    std::fclose(capture);
    return run;
}

WorkerBounds ShortBounds() {
    WorkerBounds bounds;
    bounds.StartUp = std::chrono::seconds(2);
    bounds.PerAddress = std::chrono::seconds(2);
    bounds.AddressCount = 2;
    bounds.Finish = std::chrono::seconds(2);
    return bounds;
}

TEST(Relay, AWorkerThatNeverStartsIsEndedAfterTheStartUpBound) {
    const RelayRun run = RunRelay("silent", ShortBounds());
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "quoralt-grab: the browser did not start within 2 s; the run was ended\n");
    EXPECT_GE(run.Seconds, 2.0);
    EXPECT_LT(run.Seconds, 10.0);
}

TEST(Relay, AnAddressThatHangsIsEndedNamingItsStage) {
    const RelayRun run = RunRelay("hangs-capturing", ShortBounds());
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "quoralt-grab: no answer while capturing address 1 http://a/; the run was ended\n");
    EXPECT_LT(run.Seconds, 10.0);
}

TEST(Relay, TheRunCannotOutliveTheSumOfItsAddressLimits) {
    // Each address reports in time, but the run as a whole may not take more.
    WorkerBounds bounds = ShortBounds();
    bounds.PerAddress = std::chrono::seconds(3);
    bounds.AddressCount = 2;
    const RelayRun run = RunRelay("many-addresses", bounds);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("no answer while loading address"), std::string::npos) << run.Err;
    EXPECT_LT(run.Seconds, 8.0);
}

TEST(Relay, AWorkerThatEndsGivesItsStatus) {
    const RelayRun run = RunRelay("exit3", ShortBounds());
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Err, "");
    EXPECT_LT(run.Seconds, 5.0);
}

TEST(Relay, AWorkerEndedByASignalIsToldWithWhereItWas) {
    const RelayRun run = RunRelay("killed-capturing", ShortBounds());
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err,
              "quoralt-grab: the browser's worker was ended by signal 9 (SIGKILL) while capturing address 2 "
              "http://b/; out of memory?\n");
    EXPECT_LT(run.Seconds, 5.0);
}

// The worker's parts, run in the child.
int PlayWorker(int channel) {
    WorkerChannel::Open(channel);
    const std::string part = std::getenv("QUORALT_TEST_WORKER");
    if (part == "exit3") {
        WorkerChannel::Tell("address 1 http://a/");
        WorkerChannel::Tell("finish");
        return 3;
    }
    if (part == "killed-capturing") {
        // As the kernel's out-of-memory killer ends a worker in the middle of a page.
        WorkerChannel::Tell("address 1 http://a/");
        WorkerChannel::Tell("address 2 http://b/");
        WorkerChannel::Tell("stage capturing");
        ::raise(SIGKILL);
    }
    if (part == "hangs-capturing") {
        WorkerChannel::Tell("address 1 http://a/");
        WorkerChannel::Tell("stage capturing");
    }
    if (part == "many-addresses") {
        for (int i = 1; i < 100; ++i) {
            WorkerChannel::Tell("address " + std::to_string(i) + " http://a/" + std::to_string(i));
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    for (;;) {
        ::pause();
    }
}

}  // namespace
}  // namespace quoralt

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--relay-worker") == 0) {
        return quoralt::PlayWorker(std::atoi(argv[2]));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
