#pragma once

#include <optional>
#include <string>
#include <utility>

#include "image/OutputFormat.h"

namespace quoralt {

// One argument read as an option: "--name value", "--name=value", "-o value", "-oVALUE".
struct SplitOption {
    std::string Name;                  // "--output" is given as "-o"
    std::optional<std::string> Value;  // set when the argument carried it
};

// Splits an argument that starts with "-" into its name and an attached value.
SplitOption SplitOptionArgument(const std::string& argument);

// Letter case folded to lower case (ASCII).
std::string Lower(std::string text);

// A whole number and nothing else.
std::optional<long long> WholeNumber(const std::string& text);

// Two whole numbers with separator between them ("1280x800", "3/4"), and nothing else.
std::optional<std::pair<long long, long long>> WholeNumberPair(const std::string& text, char separator);

// A whole number from low to high. Throws
// Error("<option> wants a whole number from <low> to <high>, not \"<text>\"").
int NumberIn(const std::string& option, const std::string& text, long long low, long long high);

// A whole number moved to the nearer bound, as the settings do. Throws
// Error("<option> wants a whole number, not \"<text>\"").
int ClampedNumber(const std::string& option, const std::string& text, int low, int high);

// The value of --format. Throws Error("--format wants jpg, png, bmp, gif, webp or pdf, not \"<text>\"").
OutputFormat FormatOption(const std::string& text);

// The format named by a file name's extension (any letter case). nullopt when the name
// has no extension; throws Error for an extension of no format.
std::optional<OutputFormat> FormatOfFileName(const std::string& fileName);

// The value of --paper as an entry of the paper list. Throws
// Error("--paper wants capture, a3, a4, a5 or a6, not \"<text>\"").
int PaperOption(const std::string& text);

}  // namespace quoralt
