/*
 * Turns formats into file extensions and user-typed names back into formats. The lookup by name
 * compares against the extensions themselves, so one switch serves both directions, while the text
 * shown to users is a separate literal to keep in step.
 */
#include "image/OutputFormat.h"

#include <algorithm>
#include <cctype>

namespace quoralt {

std::string FormatExtension(OutputFormat format) {
    switch (format) {
        case OutputFormat::Jpg:
            return "jpg";
        case OutputFormat::Png:
            return "png";
        case OutputFormat::Bmp:
            return "bmp";
        case OutputFormat::Gif:
            return "gif";
        case OutputFormat::Webp:
            return "webp";
        case OutputFormat::Pdf:
            return "pdf";
        case OutputFormat::None:
            break;
    }
    return "";
}

std::optional<OutputFormat> FormatNamed(const std::string& name) {
    std::string lower = name;
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // An alias that matches no extension, so the loop below would miss it.
    if (lower == "jpeg") {
        return OutputFormat::Jpg;
    }
    // None is left out: its empty extension would otherwise match an empty name.
    for (const OutputFormat format : {OutputFormat::Jpg, OutputFormat::Png, OutputFormat::Bmp,
                                      OutputFormat::Gif, OutputFormat::Webp, OutputFormat::Pdf}) {
        if (lower == FormatExtension(format)) {
            return format;
        }
    }
    return std::nullopt;
}

const char* FormatNamesText() { return "jpg, png, bmp, gif, webp or pdf"; }

}  // namespace quoralt
