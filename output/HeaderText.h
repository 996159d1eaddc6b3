#pragma once

#include <string>
#include <string_view>

namespace quoralt {

// What the header placeholders stand for at the moment of a Save.
struct HeaderValues {
    std::string Url;    // the address field's text
    std::string Title;  // the page title
    std::string Date;   // locale short date
    std::string Time;   // locale long time
};

// Replaces every occurrence of pattern, ignoring the letter case of ASCII letters, in one
// left-to-right pass; replaced text is not searched again in the same pass.
std::string ReplaceAllIgnoringCase(std::string_view text, std::string_view pattern,
                                   std::string_view replacement);

// The header line: "[url]", then "[title]", then "[date]", then "[time]" replaced in this
// order over the growing text, so a title holding "[date]" shows the date.
std::string ExpandHeaderTemplate(std::string_view headerTemplate, const HeaderValues& values);

}  // namespace quoralt
