/*
 * Compresses a string in one zlib call, into a worst-case buffer that is then cut to size.
 */
#include "writers/pdf/PdfDeflate.h"

#include <zlib.h>

#include "base/Error.h"

namespace quoralt {

std::vector<std::uint8_t> PdfDeflate(std::string_view data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    const int result = compress2(out.data(), &size, reinterpret_cast<const Bytef*>(data.data()),
                                 static_cast<uLong>(data.size()), Z_BEST_SPEED);
    if (result != Z_OK) {
        throw Error("The PDF text could not be compressed", ErrorKind::BadData);
    }
    // compress2 has replaced the bound in size by the bytes written.
    out.resize(size);
    return out;
}

}  // namespace quoralt
