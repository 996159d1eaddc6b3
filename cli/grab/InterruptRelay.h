#pragma once

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quoralt {

inline constexpr std::size_t LargestHandOver = 64 * 1024;

// How long the worker may take, told by what it reports over its channel.
struct WorkerBounds {
    // From the start to the first address: the display, GTK and the browser.
    std::chrono::seconds StartUp{60};
    // Each address, from its start to the next report.
    std::chrono::seconds PerAddress{135};
    int AddressCount = 0;
    // From the last address to the end: the PDF document is written.
    std::chrono::seconds Finish{60};
};

// Starts the worker program (workerProgram --relay-worker CHANNEL RELAY-PID ARGUMENTS...),
// a fresh process of a process group of its own, and returns its exit status (1 when
// it did not exit normally or was ended). The relay itself holds no browser, so it
// starts quickly and cannot inherit a browser library's state.
// Ctrl+C at a terminal reaches the whole foreground group, and WebKit's helper
// processes would die of it in the middle of a page; here only this process gets
// it, and passes SIGINT and SIGTERM (SIGHUP as SIGTERM) on to the worker alone,
// which then ends its run in order. The worker is started by exec, not a bare fork:
// a fork of a process that holds WebKit's libraries can inherit a lock of their
// allocator held for ever.
//
// The worker reports through WorkerChannel; one that stays silent past its bound
// (start-up, the running address's limit, the end) is ended with its whole group,
// and a line on standard error says in which stage.
// handOver is written to the worker over the channel once it runs: what must not be
// on its command line, where every user of the machine can read it. At most
// LargestHandOver bytes, which the channel holds before the worker reads them.
int RunWorkerWithRelay(const std::string& workerProgram, const std::vector<std::string>& workerArguments,
                       const WorkerBounds& bounds, const std::string& handOver = {});

// Reads whole lines from the channel as they come.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}
    // False at the end of the channel.
    template <typename Handler>
    bool Read(Handler handle) {
        char buffer[4096];
        const long count = ReadSome(fd_, buffer, sizeof buffer);
        if (count < 0) {
            return errno == EINTR || errno == EAGAIN;
        }
        if (count == 0) {
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            handle(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
        return true;
    }

private:
    static long ReadSome(int fd, char* buffer, std::size_t size);
    int fd_;
    std::string pending_;
};

// The relay's part for a run of several workers (RunOwner.h).
// Takes SIGINT, SIGTERM, SIGHUP and SIGCHLD from now on; each one's number arrives as a
// byte on the returned descriptor. -1 when the pipe cannot be made.
int RelaySignals();
struct StartedWorker {
    int Pid = -1;
    int Channel = -1;  // the relay's end, close-on-exec
};
// Starts the worker as RunWorkerWithRelay does and hands handOver to it; prints why and
// returns nullopt when it cannot.
std::optional<StartedWorker> StartWorker(const std::string& workerProgram,
                                         const std::vector<std::string>& workerArguments,
                                         const std::string& handOver);

// The worker's side: reports go to the relay when there is one, else nowhere.
namespace WorkerChannel {
// Takes the channel from the worker's command line (the relay passes it).
void Open(int fd);
// "address N" as the N-th address (from 0) starts, "stage NAME" as a stage of it
// starts, "finish" after the last address.
void Tell(const std::string& report);
// Reads what the relay handed over, up to and including the line endLine; throws
// Error when it does not come within limit.
std::string Receive(const std::string& endLine, std::chrono::milliseconds limit);
// The next line from the relay, without its line feed; nullopt when the channel ends or
// nothing comes within limit.
std::optional<std::string> ReadLine(std::chrono::milliseconds limit);
}  // namespace WorkerChannel

}  // namespace quoralt
