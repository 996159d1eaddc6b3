/*
 * Fills the placeholders of a header template, one replacement pass per placeholder, each pass
 * working on the result of the one before. Only the letters A to Z are folded, so the bytes of
 * other UTF-8 characters are compared and copied unchanged.
 */
#include "output/HeaderText.h"

namespace quoralt {
namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchesAt(std::string_view text, std::size_t at, std::string_view pattern) {
    // The caller keeps at below text.size(), so this unsigned subtraction cannot wrap.
    if (text.size() - at < pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (AsciiLower(text[at + i]) != AsciiLower(pattern[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ReplaceAllIgnoringCase(std::string_view text, std::string_view pattern,
                                   std::string_view replacement) {
    // An empty pattern would match everywhere without moving at forward, and the loop would not
    // end.
    if (pattern.empty()) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (MatchesAt(text, at, pattern)) {
            result.append(replacement);
            at += pattern.size();
        } else {
            result.push_back(text[at]);
            ++at;
        }
    }
    return result;
}

std::string ExpandHeaderTemplate(std::string_view headerTemplate, const HeaderValues& values) {
    // A title holding "[url]" keeps it as written, because that pass is already over.
    std::string text = ReplaceAllIgnoringCase(headerTemplate, "[url]", values.Url);
    text = ReplaceAllIgnoringCase(text, "[title]", values.Title);
    text = ReplaceAllIgnoringCase(text, "[date]", values.Date);
    return ReplaceAllIgnoringCase(text, "[time]", values.Time);
}

}  // namespace quoralt
