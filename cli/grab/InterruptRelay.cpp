/*
 * Runs both ends of the link between the relay and a worker process. On the relay's side signals
 * become bytes on a pipe, and a worker is spawned holding one end of a socket pair, over which the
 * hand-over text goes first. On the worker's side Open records the inherited descriptor in
 * workerChannel; until then Tell does nothing and ReadLine returns nullopt. Receive is built on
 * ReadLine, and bytes that arrive beyond one line stay in unread for the next call of either.
 */
#include "cli/grab/InterruptRelay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/Error.h"

extern char** environ;

namespace quoralt {
namespace {

using Steady = std::chrono::steady_clock;

int workerChannel = -1;
int signalPipe[2] = {-1, -1};

// Runs as a signal handler, so it makes only the async-signal-safe write; errno is put back
// because the interrupted code may be about to look at it.
void NoteSignal(int signal) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

long LineReader::ReadSome(int fd, char* buffer, std::size_t size) { return ::read(fd, buffer, size); }

// A second call reuses the pipe. Its ends do not block: a handler that meets a full pipe drops its
// byte instead of hanging the process.
int RelaySignals() {
    // Signals reach this process through a pipe: a library may have started a thread of
    // its own before main, with every signal unblocked, and any thread may take them.
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return -1;
    }
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) {
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        action.sa_flags = SA_RESTART | (signal == SIGCHLD ? SA_NOCLDSTOP : 0);
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    return signalPipe[0];
}

std::optional<StartedWorker> StartWorker(const std::string& workerProgram,
                                         const std::vector<std::string>& workerArguments,
                                         const std::string& handOver) {
    int channel[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, channel) != 0) {
        std::fprintf(stderr, "quoralt-grab: cannot start the worker: %s\n", std::strerror(errno));
        return std::nullopt;
    }
    ::fcntl(channel[0], F_SETFD, FD_CLOEXEC);

    std::vector<std::string> arguments{"quoralt-grab", "--relay-worker", std::to_string(channel[1]),
                                       std::to_string(::getpid())};
    arguments.insert(arguments.end(), workerArguments.begin(), workerArguments.end());
    // These pointers lead into the strings of arguments, so that vector must not change until
    // posix_spawn has returned.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // The worker starts with the usual signal handling, in a process group of its own.
    sigset_t relayed;
    sigemptyset(&relayed);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) {
        sigaddset(&relayed, signal);
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group whose id is the child's own process id; the kill of -child below
    // relies on it.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &relayed);
    pid_t child = -1;
    const int spawned =
        ::posix_spawn(&child, workerProgram.c_str(), nullptr, &attributes, argv.data(), environ);
    // The relay then closes its copy of the worker's end; holding it would keep the channel from
    // ending when the worker exits.
    posix_spawnattr_destroy(&attributes);
    ::close(channel[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "quoralt-grab: cannot start the worker %s: %s\n", workerProgram.c_str(),
                     std::strerror(spawned));
        ::close(channel[0]);
        return std::nullopt;
    }

    // It fits the channel's buffer (the caller keeps it small), so this never waits
    // for the worker, which reads it as it starts.
    std::size_t handedOver = 0;
    // send may take only a part. An interrupted call adds 0 and is tried again; another error
    // leaves handedOver short, which the check after the loop notices.
    while (handedOver < handOver.size()) {
        const ssize_t sent =
            ::send(channel[0], handOver.data() + handedOver, handOver.size() - handedOver, MSG_NOSIGNAL);
        if (sent < 0 && errno != EINTR) {
            break;
        }
        handedOver += sent > 0 ? static_cast<std::size_t>(sent) : 0;
    }
    if (handedOver < handOver.size()) {
        std::fprintf(stderr, "quoralt-grab: cannot hand the sign-in and headers to the worker\n");
        ::kill(-child, SIGKILL);
        // Reaped here, because the caller gets no process id to wait for.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(channel[0]);
        return std::nullopt;
    }
    return StartedWorker{child, channel[0]};
}

namespace WorkerChannel {

void Open(int fd) {
    // WebKit's helpers must not hold the channel open after the worker ends.
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0) {
        workerChannel = fd;
    }
}

void Tell(const std::string& report) {
    if (workerChannel < 0) {
        return;
    }
    const std::string line = report + "\n";
    // A relay that is gone raises no SIGPIPE; the worker dies with it anyway.
    ::send(workerChannel, line.data(), line.size(), MSG_NOSIGNAL);
}

namespace {

// What was read from the relay beyond the last whole line taken.
std::string unread;

}  // namespace

std::optional<std::string> ReadLine(std::chrono::milliseconds limit) {
    const auto deadline = Steady::now() + limit;
    while (workerChannel >= 0) {
        // Buffered lines are served before the clock is looked at, so even a limit of zero returns
        // one: with "a\nb\n" in unread, two calls give "a" and "b" without polling.
        if (const std::size_t end = unread.find('\n'); end != std::string::npos) {
            std::string line = unread.substr(0, end);
            unread.erase(0, end + 1);
            return line;
        }
        // Rounded up, so that 0.4 ms left is waited for as 1 ms rather than cut to 0 and taken for
        // the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
        pollfd channel{workerChannel, POLLIN, 0};
        if (left.count() <= 0) {
            break;
        }
        if (::poll(&channel, 1, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        char buffer[4096];
        // Must not block even after poll, or the limit could be overrun; EAGAIN just goes round
        // again.
        const ssize_t count = ::recv(workerChannel, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
            break;
        }
        if (count > 0) {
            unread.append(buffer, static_cast<std::size_t>(count));
        }
    }
    return std::nullopt;
}

// One deadline covers all the lines, so each wait gets only what the earlier ones left. Lines
// taken before a timeout are dropped with the exception.
std::string Receive(const std::string& endLine, std::chrono::milliseconds limit) {
    const auto deadline = Steady::now() + limit;
    std::string text;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
        const std::optional<std::string> line = ReadLine(std::max(left, std::chrono::milliseconds::zero()));
        if (!line) {
            throw Error("the relay handed over nothing");
        }
        text += *line + "\n";
        if (*line == endLine) {
            return text;
        }
    }
}

}  // namespace WorkerChannel

}  // namespace quoralt
