// One libFuzzer target; QUORALT_FUZZ_ENTRY names its entry point.
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quoralt::fuzz::QUORALT_FUZZ_ENTRY(data, size);
}
