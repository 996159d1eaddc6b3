/*
 * Forks, runs the work in the child, and keeps the parent in a sigwait loop that forwards stop
 * signals and turns the child's end into the return value. The relayed signals are blocked before
 * the fork and stay blocked while the parent waits. The child puts the earlier mask back before it
 * starts the work, as it would otherwise inherit the block.
 */
#include "tools/grab/InterruptRelay.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

namespace quoralt {

int RunWithInterruptRelay(const std::function<int()>& work) {
    sigset_t relayed;
    sigemptyset(&relayed);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) {
        sigaddset(&relayed, signal);
    }
    sigset_t previous;
    // Held back until sigwait below, so that none is lost between fork and wait.
    ::sigprocmask(SIG_BLOCK, &relayed, &previous);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        return work();  // no relay, but the work still gets done
    }
    if (child == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        // No death signal comes for a parent that ended before prctl, so a changed parent id is
        // caught here.
        if (::getppid() != parent) {
            ::_exit(1);
        }
        int status = 1;
        try {
            status = work();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quoralt-grab: %s\n", error.what());
        }
        // _exit does not flush stdio buffers, so output still held there would be lost.
        std::fflush(nullptr);
        ::_exit(status);
    }
    ::setpgid(child, child);
    for (;;) {
        int signal = 0;
        if (::sigwait(&relayed, &signal) != 0) {
            continue;
        }
        if (signal == SIGCHLD) {
            int status = 0;
            // SIGCHLD also arrives when the child is stopped or continued; waitpid then returns 0
            // and the wait goes on.
            const pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done == child) {
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
            }
            continue;
        }
        ::kill(child, signal == SIGHUP ? SIGTERM : signal);
    }
}

}  // namespace quoralt
