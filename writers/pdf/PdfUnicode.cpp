/*
 * Encodes code points as big-endian UTF-16, written as hex digits or raw bytes; both public
 * functions share AppendUtf16 and differ in that choice.
 */
#include "writers/pdf/PdfUnicode.h"

#include <algorithm>
#include <cstdint>

#include "image/Utf8Text.h"

namespace quoralt {
namespace {

void AppendUnit(std::string& out, unsigned unit, bool asHex) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    if (asHex) {
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += hexDigits[(unit >> shift) & 0xF];
        }
    } else {
        out += static_cast<char>(unit >> 8);
        out += static_cast<char>(unit & 0xFF);
    }
}

void AppendUtf16(std::string& out, char32_t codePoint, bool asHex) {
    if (codePoint >= 0x10000) {
        // The 20 bits left split into two surrogates: U+1F600 leaves 0xF600, giving 0xD800 + 0x3D
        // and 0xDC00 + 0x200.
        const unsigned rest = static_cast<unsigned>(codePoint) - 0x10000;
        AppendUnit(out, 0xD800 + (rest >> 10), asHex);
        AppendUnit(out, 0xDC00 + (rest & 0x3FF), asHex);
    } else {
        AppendUnit(out, static_cast<unsigned>(codePoint), asHex);
    }
}

}  // namespace

std::string Utf16BeHex(char32_t codePoint) {
    std::string out;
    AppendUtf16(out, codePoint, true);
    return out;
}

std::string PdfTextString(std::string_view utf8) {
    // Bytes from 0x80 up fail one bound or the other whether char is signed or not. Empty text
    // counts as plain and gets no byte order mark.
    const bool plain = std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    if (plain) {
        return std::string(utf8);
    }
    std::string out = "\xFE\xFF";
    for (const char32_t codePoint : Utf8CodePoints(utf8)) {
        AppendUtf16(out, codePoint, false);
    }
    return out;
}

}  // namespace quoralt
