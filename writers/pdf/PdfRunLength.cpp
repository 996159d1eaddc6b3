/*
 * Packs bytes for the PDF RunLengthDecode filter, greedily taking runs of equal bytes and literal
 * stretches between them.
 */
#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt {

std::vector<std::uint8_t> PdfRunLengthEncode(const std::uint8_t* data, std::size_t count) {
    constexpr std::size_t longestRun = 128;
    constexpr std::uint8_t endOfData = 128;
    std::vector<std::uint8_t> out;
    out.reserve(count + count / longestRun + 2);
    std::size_t j = 0;
    while (j < count) {
        std::size_t repeat = 1;
        while (j + repeat < count && repeat < longestRun && data[j + repeat] == data[j]) {
            ++repeat;
        }
        if (repeat >= 2) {
            // A run of 2 gives 255 and one of 128 gives 129, so no run produces the end mark 128.
            out.push_back(static_cast<std::uint8_t>(257 - repeat));
            out.push_back(data[j]);
            j += repeat;
            continue;
        }
        std::size_t literal = 1;
        // Stops after the first byte of a pair: A B B C becomes the literals AB and BC.
        while (j + literal < count && literal < longestRun && data[j + literal] != data[j + literal - 1]) {
            ++literal;
        }
        out.push_back(static_cast<std::uint8_t>(literal - 1));
        out.insert(out.end(), data + j, data + j + literal);
        j += literal;
    }
    out.push_back(endOfData);
    return out;
}

}  // namespace quoralt
