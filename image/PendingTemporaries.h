#pragma once

#include <csignal>
#include <cstddef>

namespace quoralt {

// The temporary output files that an interrupted run must remove. Several outputs
// may be written at once (more than one capture session, more than one thread), so
// this is a fixed table of path buffers that a signal handler can walk without
// allocating or locking.
//
// Order that keeps a file from being left behind: register right after creating it
// (with the termination signals held, see HeldTerminationSignals), and unregister
// only after it was removed or renamed. A handler that runs in between unlinks a
// name that no longer exists, which does no harm.

// Outputs written at the same time beyond which a new one is not tracked.
inline constexpr std::size_t MaxPendingTemporaries = 64;
// Longest path, with its terminating zero, that can be tracked.
inline constexpr std::size_t MaxPendingPathSize = 4096;

// Returned for a path that could not be tracked: the table is full or the path too
// long. The file is still written and committed as usual; only an interrupted run
// leaves it behind.
inline constexpr int UntrackedTemporary = -1;

// Records path and returns its slot for UnregisterPendingTemporary, or UntrackedTemporary.
// Safe from any thread.
int RegisterPendingTemporary(const char* path);
// Forgets the slot; UntrackedTemporary does nothing. Safe from any thread.
void UnregisterPendingTemporary(int slot);
// How many files are registered now.
std::size_t PendingTemporaryCount();

// Unlinks every registered file. Async-signal-safe: only atomic operations and unlink().
void RemovePendingTemporaries();

// The signals whose handler removes the pending files.
inline constexpr int TerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds back the termination signals on this thread while it lives, so that a file
// is created and registered in one step as far as the handler on this thread is concerned.
class HeldTerminationSignals {
public:
    HeldTerminationSignals();
    ~HeldTerminationSignals();
    HeldTerminationSignals(const HeldTerminationSignals&) = delete;
    HeldTerminationSignals& operator=(const HeldTerminationSignals&) = delete;

private:
    sigset_t previous_;
};

}  // namespace quoralt
