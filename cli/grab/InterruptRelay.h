#pragma once

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quoralt {

inline constexpr std::size_t LargestHandOver = 64 * 1024;

// How long a worker may stay silent, by what it reports over its channel.
struct WorkerBounds {
    // From its start until it is ready: the display, GTK and the browser.
    std::chrono::seconds StartUp{60};
    // Each address (each attempt of it), from its start to its record.
    std::chrono::seconds PerAddress{135};
    // From End to the worker's exit.
    std::chrono::seconds Finish{30};
};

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

// The relay's part (RunOwner.h). The relay holds no browser, so it starts quickly
// and cannot inherit a browser library's state.
// Takes SIGINT, SIGTERM, SIGHUP and SIGCHLD from now on; each one's number arrives as a
// byte on the returned descriptor. -1 when the pipe cannot be made.
int RelaySignals();
struct StartedWorker {
    int Pid = -1;
    int Channel = -1;  // the relay's end, close-on-exec
};
// Starts the worker program (workerProgram --relay-worker CHANNEL RELAY-PID ARGUMENTS...),
// a fresh process of a process group of its own, with the usual signal handling: Ctrl+C
// at a terminal reaches the whole foreground group, and WebKit's helper processes would
// die of it in the middle of a page; only the relay gets it, and tells the workers. The
// worker is started by exec, not a bare fork: a fork of a process that holds WebKit's
// libraries can inherit a lock of their allocator held for ever.
// handOver is written to the worker over the channel at once: what must not be on its
// command line, where every user of the machine can read it. At most LargestHandOver
// bytes, which the channel holds before the worker reads them. Prints why and returns
// nullopt when the worker cannot be started.
std::optional<StartedWorker> StartWorker(const std::string& workerProgram,
                                         const std::vector<std::string>& workerArguments,
                                         const std::string& handOver);

// The worker's side: reports go to the relay when there is one, else nowhere.
namespace WorkerChannel {
// Takes the channel from the worker's command line (the relay passes it).
void Open(int fd);
// One line to the relay (RunChannel.h says which).
void Tell(const std::string& report);
// Reads what the relay handed over, up to and including the line endLine; throws
// Error when it does not come within limit.
std::string Receive(const std::string& endLine, std::chrono::milliseconds limit);
// The next line from the relay, without its line feed; nullopt when the channel ends or
// nothing comes within limit.
std::optional<std::string> ReadLine(std::chrono::milliseconds limit);
}  // namespace WorkerChannel

}  // namespace quoralt
