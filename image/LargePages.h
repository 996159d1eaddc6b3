#pragma once

#include <cstddef>

namespace quoralt {

// Asks the system to back a large block (a whole page, a page's coded image) with
// large memory pages: the first touch of tens of megabytes then costs several times
// less. Blocks under a few megabytes are left alone; the system may refuse, which
// costs nothing.
void AskForLargePages(void* block, std::size_t size);

}  // namespace quoralt
