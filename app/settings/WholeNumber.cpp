/*
 * Parses a whole number strictly: one bad character, a trailing space included, rejects the whole
 * text.
 */
#include "app/settings/WholeNumber.h"

#include <limits>

namespace quoralt {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<int32_t> ParseWholeNumber(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size()) return std::nullopt;

    if (text[pos] == '$') {
        ++pos;
        const size_t digits = text.size() - pos;
        // Eight digits fill the 32 bits exactly, so the shifts below lose nothing; "$FFFFFFFF"
        // gives -1.
        if (digits == 0 || digits > 8) return std::nullopt;
        uint32_t value = 0;
        for (; pos < text.size(); ++pos) {
            const int digit = HexDigit(text[pos]);
            if (digit < 0) return std::nullopt;
            value = (value << 4) | static_cast<uint32_t>(digit);
        }
        // Unsigned negation wraps instead of overflowing: "-$1" becomes 0xFFFFFFFF, which is -1.
        if (negative) value = 0u - value;
        return static_cast<int32_t>(value);
    }

    // The magnitude stays below 2^31 * 10 + 9, well inside 64 bits.
    int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // One more than the maximum is let through here because "-2147483648" is valid. Checking
        // after each digit also keeps a long text from overflowing the 64 bits.
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    // Catches 2147483648 without a minus sign.
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace quoralt
