/*
 * Judges typed text by its characters alone, without looking at the disk or network. The order of
 * the tests matters: white space goes first, so that the scheme and slash tests see the real first
 * character, and the host case takes what is left.
 */
#include "capture/AddressCompletion.h"

#include <glib.h>

#include <cctype>
#include <memory>

namespace quoralt {

namespace {

bool IsSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

bool HasScheme(const std::string& text) {
    if (text.empty() || std::isalpha(static_cast<unsigned char>(text[0])) == 0) {
        return false;
    }
    std::size_t i = 1;
    while (i < text.size() && IsSchemeChar(text[i])) {
        ++i;
    }
    if (i >= text.size() || text[i] != ':') {
        return false;
    }
    // "host:8080" names a port, not a scheme.
    const std::size_t rest = i + 1;
    // Text that ends at the colon counts as having a scheme, so "http:" stays as typed.
    return rest >= text.size() || std::isdigit(static_cast<unsigned char>(text[rest])) == 0;
}

std::string Trimmed(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string CompleteAddress(const std::string& typed) {
    const std::string text = Trimmed(typed);
    if (text.empty() || HasScheme(text)) {
        return text;
    }
    if (text[0] == '/') {
        std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(text.c_str(), nullptr, nullptr),
                                                     &g_free);
        if (uri) {
            return uri.get();
        }
        return "file://" + text;
    }
    return "http://" + text;
}

}  // namespace quoralt
