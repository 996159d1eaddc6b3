/*
 * Narrows a large block to the whole memory pages inside it and advises the kernel to use huge
 * pages there; the call's result is ignored, so advice refused by the system leaves the caller
 * unaffected.
 */
#include "image/LargePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace quoralt {

void AskForLargePages(void* block, std::size_t size) {
    constexpr std::size_t LargeBlock = std::size_t{4} << 20;
    if (block == nullptr || size < LargeBlock) {
        return;
    }
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Rounded up, because madvise wants a page-aligned start: with 4096-byte pages, address 5000
    // becomes 8192.
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + pageSize - 1) / pageSize * pageSize;
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) / pageSize * pageSize;
    if (end > start) {
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
}

}  // namespace quoralt
