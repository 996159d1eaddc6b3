/*
 * Reduces the format group to one answer by asking for each format in a fixed order, so the first
 * chosen one wins.
 */
#include "output/OutputSettings.h"

namespace quoralt {

OutputFormat ChosenOutputFormat(const OutputSettings& settings) {
    for (const OutputFormat format : {OutputFormat::Pdf, OutputFormat::Jpg, OutputFormat::Bmp,
                                      OutputFormat::Gif, OutputFormat::Png, OutputFormat::Webp}) {
        if (settings.FormatChosen(format)) {
            return format;
        }
    }
    return OutputFormat::None;
}

}  // namespace quoralt
