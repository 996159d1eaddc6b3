#include "writers/pdf/PdfUnicode.h"

#include <algorithm>
#include <cstdint>

namespace quoralt {
namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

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
        const unsigned rest = static_cast<unsigned>(codePoint) - 0x10000;
        AppendUnit(out, 0xD800 + (rest >> 10), asHex);
        AppendUnit(out, 0xDC00 + (rest & 0x3FF), asHex);
    } else {
        AppendUnit(out, static_cast<unsigned>(codePoint), asHex);
    }
}

}  // namespace

std::vector<char32_t> Utf8CodePoints(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t value = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, value = lead & 0x07, smallest = 0x10000;
        }
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = IsContinuation(byte);
            value = (value << 6) | (byte & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        valid = valid && value >= smallest && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        out.push_back(valid ? value : Replacement);
        i += valid ? static_cast<std::size_t>(length) : 1;
    }
    return out;
}

std::string Utf16BeHex(char32_t codePoint) {
    std::string out;
    AppendUtf16(out, codePoint, true);
    return out;
}

std::string PdfTextString(std::string_view utf8) {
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
