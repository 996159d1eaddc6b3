/*
 * These helpers turn command-line text into checked values and keep no state between calls. Option
 * text is first split into a name and an attached value, and the value then goes to the reader for
 * its kind. The number readers all rest on WholeNumber, which reports bad text as nullopt;
 * NumberIn and ClampedNumber turn that into an Error naming the option. Format and paper names are
 * looked up in lists kept elsewhere, and a miss becomes an Error too.
 */
#include "cli/common/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/Error.h"
#include "writers/pdf/PdfPaper.h"

namespace quoralt {

SplitOption SplitOptionArgument(const std::string& argument) {
    SplitOption option{argument, std::nullopt};
    // Only the first "=" splits, so "--output=a=b.png" gives the value "a=b.png". "--quality="
    // gives an empty value, which still counts as set.
    if (const std::size_t equals = argument.find('=');
        argument.rfind("--", 0) == 0 && equals != std::string::npos) {
        option.Name = argument.substr(0, equals);
        option.Value = argument.substr(equals + 1);
    } else if (argument.size() > 2 && argument.rfind("-o", 0) == 0 && argument.rfind("--", 0) != 0) {
        option.Name = "-o";
        option.Value = argument.substr(2);
    }
    if (option.Name == "--output") {
        option.Name = "-o";
    }
    return option;
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<long long> WholeNumber(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and takes no plus sign, and stop must reach the end, so " 5",
    // "+5" and "12px" are all refused. A number too large for long long comes back as an error and
    // is refused as well.
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::pair<long long, long long>> WholeNumberPair(const std::string& text, char separator) {
    const std::size_t at = text.find(separator);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // The cut is at the first separator, so "1280x800x2" leaves "800x2" for the second number and
    // fails.
    const std::optional<long long> first = WholeNumber(text.substr(0, at));
    const std::optional<long long> second = WholeNumber(text.substr(at + 1));
    if (!first || !second) {
        return std::nullopt;
    }
    return std::pair{*first, *second};
}

int NumberIn(const std::string& option, const std::string& text, long long low, long long high) {
    const std::optional<long long> value = WholeNumber(text);
    if (!value || *value < low || *value > high) {
        throw Error(option + " wants a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high) + ", not \"" + text + "\"");
    }
    // The cast loses nothing as long as the caller's bounds fit an int.
    return static_cast<int>(*value);
}

int ClampedNumber(const std::string& option, const std::string& text, int low, int high) {
    const std::optional<long long> value = WholeNumber(text);
    if (!value) {
        throw Error(option + " wants a whole number, not \"" + text + "\"");
    }
    // Clamping happens in long long before narrowing: with high 100, 5000000000 becomes 100
    // instead of wrapping. low must not exceed high.
    return static_cast<int>(std::clamp<long long>(*value, low, high));
}

OutputFormat FormatOption(const std::string& text) {
    const std::optional<OutputFormat> format = FormatNamed(text);
    if (!format) {
        throw Error(std::string("--format wants ") + FormatNamesText() + ", not \"" + text + "\"");
    }
    return *format;
}

std::optional<OutputFormat> FormatOfFileName(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.rfind('.');
    // A dot before the last slash belongs to a directory, so "out.d/page" has no extension, and
    // neither has "page.".
    if (dot == std::string::npos || dot < nameStart || dot + 1 == fileName.size()) {
        return std::nullopt;
    }
    const std::optional<OutputFormat> format = FormatNamed(fileName.substr(dot + 1));
    if (!format) {
        throw Error("cannot tell the format from \"" + fileName + "\"; give --format " + FormatNamesText());
    }
    return format;
}

int PaperOption(const std::string& text) {
    const std::optional<int> entry = PaperEntryNamed(text);
    if (!entry) {
        throw Error("--paper wants capture, a3, a4, a5 or a6, not \"" + text + "\"");
    }
    return *entry;
}

}  // namespace quoralt
