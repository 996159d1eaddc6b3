/*
 * Converts text between UTF-8 and UTF-16 little-endian bytes, one code point at a time, putting
 * U+FFFD in place of what is malformed so that neither direction fails.
 */
#include "app/settings/Utf16.h"

#include "base/Utf8.h"

namespace quoralt {
namespace {

void AppendUnit(std::vector<uint8_t>& out, uint32_t unit) {
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
}

}  // namespace

std::vector<uint8_t> Utf8ToUtf16Le(const std::string& text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2);
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = ReplacementCharacter;
        const size_t length = Utf8SequenceLength(text, pos, &cp);
        // A length of 0 marks a malformed byte; stepping over that one byte keeps the loop moving.
        pos += length > 0 ? length : 1;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the top ten bits give 0xD83D, the low ten 0xDE00.
            const uint32_t v = cp - 0x10000;
            AppendUnit(out, 0xD800 + (v >> 10));
            AppendUnit(out, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnit(out, cp);
        }
    }
    return out;
}

std::string Utf16LeToUtf8(const std::vector<uint8_t>& bytes, bool stopAtNul) {
    std::string out;
    const size_t units = bytes.size() / 2;
    const auto unitAt = [&](size_t i) {
        return static_cast<char32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    };
    for (size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        if (unit == 0 && stopAtNul) break;
        // The bound on i + 1 keeps a high surrogate at the end from reading past the bytes.
        // Without a low partner it is replaced alone, and the next unit is decoded in its own
        // right.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? ReplacementCharacter : unit);
    }
    return out;
}

}  // namespace quoralt
