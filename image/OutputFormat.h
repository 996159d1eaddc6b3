#pragma once

#include <optional>
#include <string>

namespace quoralt {

// The file formats the program writes; None when no format is chosen.
enum class OutputFormat { None, Pdf, Jpg, Bmp, Gif, Png, Webp };

// The file extension of a format without the dot ("jpg", "png", "bmp", "gif", "webp", "pdf");
// empty for None.
std::string FormatExtension(OutputFormat format);

// The format a name stands for, letter case ignored: jpg or jpeg, png, bmp, gif, webp, pdf.
std::optional<OutputFormat> FormatNamed(const std::string& name);

// Every name FormatNamed knows, as a user reads them: "jpg, png, bmp, gif, webp or pdf".
const char* FormatNamesText();

}  // namespace quoralt
