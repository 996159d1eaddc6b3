#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quoralt {

// zlib data as the FlateDecode filter reads it. Throws Error when zlib fails.
std::vector<std::uint8_t> PdfDeflate(std::string_view data);

}  // namespace quoralt
