#pragma once

#include <string>
#include <vector>

#include "image/OutputFormat.h"

namespace quoralt {

struct ConvertOptions {
    bool Help = false;
    bool Version = false;
    int Quality = 75;
    // Entry of the paper list: 0 capture size, 1 A3, 2 A4, 3 A5, 4 A6.
    int PaperEntry = 0;
    // Long pages on A3 to A6: continue on further sheets instead of fitting one.
    bool ContinueLongPages = false;
    // WebP: exact pixels instead of Quality.
    bool Lossless = false;
    std::string Output;
    // From --format, otherwise from the extension of Output.
    OutputFormat Format = OutputFormat::Jpg;
    std::vector<std::string> Inputs;
};

// Reads the command line (without the program name). Throws Error with a
// one-line reason for anything it cannot accept.
ConvertOptions ParseConvertArguments(const std::vector<std::string>& arguments);

const char* ConvertUsage();

}  // namespace quoralt
