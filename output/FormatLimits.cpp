/*
 * Decides whether a picture's size in pixels fits a file format, and words the refusal when it
 * does not. FormatLimitMessage takes the limit from LimitOf, holds both sides against that one
 * number and names just the sides that exceed it.
 */
#include "output/FormatLimits.h"

#include "writers/webp/WebpWriter.h"

namespace quoralt {
namespace {

struct FormatLimit {
    const char* Name;
    int MaxSide;
};

std::optional<FormatLimit> LimitOf(OutputFormat format) {
    switch (format) {
        case OutputFormat::Jpg:
            return FormatLimit{"JPG", 65500};  // libjpeg's JPEG_MAX_DIMENSION
        case OutputFormat::Gif:
            return FormatLimit{"GIF", 65535};  // sizes are 16-bit fields
        case OutputFormat::Webp:
            return FormatLimit{"WebP", WebpMaxSide};  // sizes are 14-bit fields
        default:
            // Formats without an entry pass at whatever size.
            return std::nullopt;
    }
}

}  // namespace

std::string WithThousandsSeparators(long long number) {
    std::string digits = std::to_string(number < 0 ? -number : number);
    // Working from the right keeps the positions still to come valid: 1234567 gets a comma at 4,
    // then at 1. Stopping at 0 keeps 123 free of a leading one.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return number < 0 ? "-" + digits : digits;
}

std::optional<std::string> FormatLimitMessage(OutputFormat format, int width, int height) {
    const std::optional<FormatLimit> limit = LimitOf(format);
    if (!limit || (width <= limit->MaxSide && height <= limit->MaxSide)) {
        return std::nullopt;
    }
    std::string size;
    if (width > limit->MaxSide) {
        size = WithThousandsSeparators(width) + " pixels wide";
    }
    if (height > limit->MaxSide) {
        size += (size.empty() ? "" : " and ") + WithThousandsSeparators(height) + " pixels high";
    }
    return std::string("A ") + limit->Name + " file can be at most " +
           WithThousandsSeparators(limit->MaxSide) + " pixels high or wide; this page is " + size +
           ". Save it as PNG, BMP or PDF, or select a part.";
}

}  // namespace quoralt
