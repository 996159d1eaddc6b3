/*
 * Runs Xvfb as a child process and learns its display number through a pipe. Start forks, the
 * child turns into Xvfb, and the parent waits until a full line with the number arrives, the pipe
 * closes or the time is up. Whatever goes wrong after the fork, the parent stops and reaps the
 * child before it throws; on success the returned object owns the process and ends it in its
 * destructor.
 */
#include "cli/grab/PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "base/Error.h"

namespace quoralt {
namespace {

// Bounds the whole wait for the display number, not each single read.
constexpr auto StartLimit = std::chrono::seconds(15);
constexpr auto StopLimit = std::chrono::seconds(5);

// A variable that is set but empty counts as not set.
bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// Runs in the forked child and must not return, or a second copy of the program would carry on. It
// leaves with _exit, which skips exit handlers and does not flush output buffers copied from the
// parent.
[[noreturn]] void RunXvfb(int readyFd, pid_t parent, const std::string& screen) {
    // Die with the parent, whatever ends it; and keep out of the terminal's process
    // group, so that Ctrl+C reaches only the parent, which then finishes its work.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that ended before prctl took effect sends no signal any more; the changed parent id
    // reveals that case.
    if (::getppid() != parent) {
        ::_exit(1);
    }
    ::setpgid(0, 0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    // The descriptor keeps its number across exec. If exec fails, the child exits, the pipe closes
    // and the parent stops waiting at once.
    const std::string fd = std::to_string(readyFd);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
}

// Reads the display number Xvfb writes once it is ready; empty when it ended first.
std::string ReadDisplayNumber(int fd) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + StartLimit;
    // The number may come in pieces: "1" and then "2\n" make "12".
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return {};
        }
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return {};
        }
        char buffer[32];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes mean that no process holds the write end any longer, which is why Start
        // closes its own copy before reading.
        if (got <= 0) {
            return {};
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    text.erase(text.find('\n'));
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return {};
    }
    return text;
}

// Ends the child: SIGTERM, then SIGKILL when it does not go in time.
void StopChild(pid_t pid) {
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + StopLimit;
    for (;;) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        // An error other than EINTR means there is no such child left to wait for.
        if (done == pid || (done < 0 && errno != EINTR)) {
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this wait needs no limit; it also keeps the child from
            // staying behind as a zombie.
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            return;
        }
        ::usleep(10000);
    }
}

}  // namespace

bool DisplayConfigured() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

std::unique_ptr<PrivateDisplay> PrivateDisplay::Start(int width, int height) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw Error(std::string("Cannot start a virtual display. ") + std::strerror(errno));
    }
    // Only the write end goes to Xvfb.
    ::fcntl(fds[1], F_SETFD, 0);
    // Each side is raised on its own: 800 by 2000 becomes "1280x2000x24".
    const std::string screen =
        std::to_string(std::max(width, 1280)) + "x" + std::to_string(std::max(height, 1024)) + "x24";
    // Taken before the fork, so that the child can compare it with its current parent.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw Error(std::string("Cannot start a virtual display. ") + std::strerror(error));
    }
    if (pid == 0) {
        ::close(fds[0]);
        RunXvfb(fds[1], parent, screen);
    }
    ::close(fds[1]);
    const std::string number = ReadDisplayNumber(fds[0]);
    ::close(fds[0]);
    if (number.empty()) {
        StopChild(pid);
        throw Error("No display is available and Xvfb could not be started (is the xvfb package installed?)");
    }
    // make_unique cannot reach the private constructor.
    return std::unique_ptr<PrivateDisplay>(new PrivateDisplay(pid, ":" + number));
}

PrivateDisplay::~PrivateDisplay() { StopChild(pid_); }

}  // namespace quoralt
