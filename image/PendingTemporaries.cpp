#include "image/PendingTemporaries.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace quoralt {
namespace {

// A slot moves Free -> Filling -> Registered -> Free for a file that is committed or
// dropped, or Registered -> Claimed when a handler removes it. Every move is a
// compare-and-swap, so two threads never take the same slot and a handler on another
// thread reads a path only after it is complete. A handler on the registering thread
// itself cannot see a half-written path: the caller holds the signals while
// registering. No mutex is needed, and none could be taken in a handler anyway.
enum SlotState : int { Free, Filling, Registered, Claimed };

struct Slot {
    std::atomic<int> state{Free};
    char path[MaxPendingPathSize] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only use lock-free atomics");

// Static storage: the handler never allocates. Pages never written cost nothing.
std::array<Slot, MaxPendingTemporaries> slots;

}  // namespace

int RegisterPendingTemporary(const char* path) {
    const std::size_t size = std::strlen(path) + 1;
    if (size > MaxPendingPathSize) {
        return UntrackedTemporary;
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = Free;
        if (slots[i].state.compare_exchange_strong(expected, Filling, std::memory_order_acquire)) {
            std::memcpy(slots[i].path, path, size);
            slots[i].state.store(Registered, std::memory_order_release);
            return static_cast<int>(i);
        }
    }
    return UntrackedTemporary;
}

void UnregisterPendingTemporary(int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size()) {
        return;
    }
    int expected = Registered;
    // Fails only when a handler has claimed the slot; the process is ending then,
    // and the slot stays out of use.
    slots[static_cast<std::size_t>(slot)].state.compare_exchange_strong(expected, Free,
                                                                        std::memory_order_acq_rel);
}

std::size_t PendingTemporaryCount() {
    std::size_t count = 0;
    for (const Slot& slot : slots) {
        count += slot.state.load(std::memory_order_relaxed) == Registered ? 1 : 0;
    }
    return count;
}

void RemovePendingTemporaries() {
    for (Slot& slot : slots) {
        int expected = Registered;
        // Claiming first: a slot freed and filled again meanwhile is never read half-written.
        if (slot.state.compare_exchange_strong(expected, Claimed, std::memory_order_acq_rel)) {
            ::unlink(slot.path);
        }
    }
}

HeldTerminationSignals::HeldTerminationSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signalNumber : TerminationSignals) {
        sigaddset(&held, signalNumber);
    }
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

HeldTerminationSignals::~HeldTerminationSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace quoralt
