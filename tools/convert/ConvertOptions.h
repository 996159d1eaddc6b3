#pragma once

#include <string>
#include <vector>

namespace quoralt {

enum class OutputFormat { Jpeg, Bmp, Gif, Pdf };

// Paper of the PDF pages; Capture (and "a6", which means the same) uses the
// image's own size in points.
enum class PaperChoice { Capture, A3, A4, A5 };

struct ConvertOptions {
    bool Help = false;
    bool Version = false;
    int Quality = 75;
    PaperChoice Paper = PaperChoice::Capture;
    std::string Output;
    OutputFormat Format = OutputFormat::Jpeg;
    std::vector<std::string> Inputs;
};

// Reads the command line (without the program name). Throws Error with a
// one-line reason for anything it cannot accept.
ConvertOptions ParseConvertArguments(const std::vector<std::string>& arguments);

// The output format picked by the file name's extension (any letter case).
// Throws Error for other extensions.
OutputFormat OutputFormatOf(const std::string& fileName);

// Page size in points for an image of width x height pixels.
void PaperSizeFor(PaperChoice paper, int width, int height, int& pageWidth, int& pageHeight);

const char* ConvertUsage();

}  // namespace quoralt
