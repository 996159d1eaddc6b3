#include "capture/Sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

extern char** environ;

namespace quoralt {
namespace {

// WebKit runs this bubblewrap, compiled in.
constexpr char Bubblewrap[] = "/usr/bin/bwrap";
// bwrap sets up its namespaces in milliseconds; a machine that takes longer is not one
// to wait for at every start.
constexpr std::chrono::milliseconds ProbeLimit{3000};

bool ProbeMadeToFail() {
    const char* value = std::getenv(SandboxProbeVariable);
    return value != nullptr && std::string_view(value) == "fail";
}

// The child's exit status, or -1 when it did not end in time (it is then killed).
int WaitBounded(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + ProbeLimit;
    int status = 0;
    while (true) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0) {
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

bool SandboxCanRun() {
    if (ProbeMadeToFail() || access(Bubblewrap, X_OK) != 0) {
        return false;
    }
    // The namespaces WebKit asks for: user (where allowed), process, network and the rest.
    const char* const arguments[] = {
        Bubblewrap,      "--ro-bind",         "/",         "/",    "--proc", "/proc", "--dev", "/dev",
        "--unshare-all", "--die-with-parent", "/bin/true", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // bwrap's own complaint would only repeat ours.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed =
        posix_spawn(&child, Bubblewrap, &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 && WaitBounded(child) == 0;
}

SandboxDecision DecideSandbox(bool wanted) {
    if (!wanted) {
        return {};
    }
    if (SandboxCanRun()) {
        return {true, {}};
    }
    return {false,
            "pages run unconfined: the engine's sandbox cannot run here (bubblewrap cannot set up its "
            "namespaces)"};
}

}  // namespace quoralt
