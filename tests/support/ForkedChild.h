#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quoralt::testing {

// What a child process run by RunInChild left: its wait status and what it wrote
// to the pipe it was given.
struct ChildResult {
    int Status = 0;
    std::string Output;
};

// Runs body in a forked child, which ends with exit status 0 when body returns and
// 99 when it throws; body may also end the process itself (a signal, _exit). body
// writes what the parent should see to the file descriptor it is given. Things that
// change the whole process (signal handlers, limits, the working folder) stay in the child.
inline ChildResult RunInChild(const std::function<void(int outputFd)>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        int status = 0;
        try {
            body(pipeFds[1]);
        } catch (...) {
            status = 99;
        }
        ::_exit(status);
    }
    ::close(pipeFds[1]);
    ChildResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(pipeFds[0], buffer, sizeof buffer);
        if (count > 0) {
            result.Output.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeFds[0]);
    ::waitpid(pid, &result.Status, 0);
    return result;
}

// Writes text whole to fd, for a child's report.
inline void WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count <= 0) {
            return;
        }
        written += static_cast<std::size_t>(count);
    }
}

}  // namespace quoralt::testing
