/*
 * Converts text between UTF-8 and code points, one sequence at a time.
 */
#include "image/Utf8Text.h"

#include "base/Utf8.h"

namespace quoralt {

std::vector<char32_t> Utf8CodePoints(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = Utf8SequenceLength(text, i, &codePoint);
        out.push_back(length > 0 ? codePoint : ReplacementCharacter);
        // Length 0 means no valid sequence starts here; stepping one byte keeps the loop moving
        // and resumes decoding at the next byte.
        i += length > 0 ? length : 1;
    }
    return out;
}

std::string Utf8Text(const std::vector<char32_t>& codePoints) {
    std::string out;
    for (const char32_t c : codePoints) {
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace quoralt
