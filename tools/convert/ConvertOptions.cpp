/*
 * Turns command-line words into a checked ConvertOptions and holds the tables for output formats
 * and paper sizes. ParseConvertArguments makes one pass over the words, collecting inputs and
 * option values, and checks what depends on the whole line only afterwards. A bad value, an
 * unknown option or a bad combination ends parsing with an Error, so a returned result without
 * Help has an output, a matching format and at least one input.
 */
#include "tools/convert/ConvertOptions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/Error.h"

namespace quoralt {
namespace {

// Taking unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which a plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

int ParseQuality(const std::string& text) {
    // At most three digits get through, so std::stoi can neither throw nor overflow. Everything
    // else becomes 0 and fails the range check below: "1000", "-5" and "" are all refused there,
    // while "080" gives 80.
    const bool digits =
        !text.empty() && text.size() <= 3 &&
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    const int value = digits ? std::stoi(text) : 0;
    if (value < 1 || value > 100) {
        throw Error("bad --quality value \"" + text + "\": give a whole number from 1 to 100");
    }
    return value;
}

PaperChoice ParsePaper(const std::string& text) {
    const std::string name = Lower(text);
    if (name == "capture" || name == "a6") {
        return PaperChoice::Capture;
    }
    if (name == "a3") {
        return PaperChoice::A3;
    }
    if (name == "a4") {
        return PaperChoice::A4;
    }
    if (name == "a5") {
        return PaperChoice::A5;
    }
    throw Error("bad --paper value \"" + text + "\": give capture, a3, a4, a5 or a6");
}

}  // namespace

OutputFormat OutputFormatOf(const std::string& fileName) {
    // Only the part from the last dot counts: "scan.v2.JPG" gives ".jpg". A name that is nothing
    // but ".pdf" has no extension for std::filesystem and is refused.
    const std::string extension = Lower(std::filesystem::path(fileName).extension().string());
    if (extension == ".jpg" || extension == ".jpeg") {
        return OutputFormat::Jpeg;
    }
    if (extension == ".bmp") {
        return OutputFormat::Bmp;
    }
    if (extension == ".gif") {
        return OutputFormat::Gif;
    }
    if (extension == ".pdf") {
        return OutputFormat::Pdf;
    }
    throw Error("cannot tell the output format from \"" + fileName +
                "\": end it in .jpg, .jpeg, .bmp, .gif or .pdf");
}

ConvertOptions ParseConvertArguments(const std::vector<std::string>& arguments) {
    ConvertOptions options;
    bool haveOutput = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty word or a lone "-" is taken as an input name, and so is everything after "--",
        // even if it starts with a dash.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.Inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            // Parsing goes on after this, so a bad option later on the line still throws instead
            // of showing the help.
            options.Help = true;
            continue;
        }
        // "--name value" and "--name=value"; "-o value" and "-ovalue".
        std::string name = argument;
        std::string value;
        // Tells an empty value from a missing one: "--quality=" is refused as a bad value and does
        // not swallow the next word.
        bool inlineValue = false;
        // The split is at the first '=', so "--output=a=b.pdf" names the file "a=b.pdf". Short
        // options have no such form: "-o=b.pdf" goes to the branch below and names "=b.pdf".
        if (argument.rfind("--", 0) == 0 && argument.find('=') != std::string::npos) {
            name = argument.substr(0, argument.find('='));
            value = argument.substr(argument.find('=') + 1);
            inlineValue = true;
        } else if (argument.rfind("-o", 0) == 0 && argument.size() > 2) {
            name = "-o";
            value = argument.substr(2);
            inlineValue = true;
        }
        if (name != "--quality" && name != "--paper" && name != "-o" && name != "--output") {
            throw Error("unknown option \"" + argument + "\"");
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                throw Error(name + " needs a value");
            }
            // The next word is taken whatever it looks like, so "-o -x.pdf" writes to "-x.pdf".
            // Advancing i keeps the loop from reading it again as an input.
            value = arguments[++i];
        }
        if (name == "--quality") {
            options.Quality = ParseQuality(value);
        } else if (name == "--paper") {
            options.Paper = ParsePaper(value);
        } else {
            // A second output is an error, whereas a repeated --quality or --paper simply replaces
            // the earlier value.
            if (haveOutput) {
                throw Error("more than one output file given");
            }
            if (value.empty()) {
                throw Error(name + " needs a file name");
            }
            options.Output = value;
            haveOutput = true;
        }
    }
    // Comes before the completeness checks so that "--help" works alone, without an output or
    // input.
    if (options.Help) {
        return options;
    }
    if (!haveOutput) {
        throw Error("no output file given (-o OUTPUT)");
    }
    options.Format = OutputFormatOf(options.Output);
    if (options.Inputs.empty()) {
        throw Error("no input file given");
    }
    // WriteSingleFile reads just the first input, so extra ones are refused here. Two inputs for
    // "out.JPG" give "a .jpg file takes exactly one input, 2 given".
    if (options.Format != OutputFormat::Pdf && options.Inputs.size() != 1) {
        throw Error("a " + Lower(std::filesystem::path(options.Output).extension().string()) +
                    " file takes exactly one input, " + std::to_string(options.Inputs.size()) + " given");
    }
    return options;
}

void PaperSizeFor(PaperChoice paper, int width, int height, int& pageWidth, int& pageHeight) {
    switch (paper) {
        case PaperChoice::A3:
            pageWidth = 842;
            pageHeight = 1190;
            return;
        case PaperChoice::A4:
            pageWidth = 595;
            pageHeight = 842;
            return;
        case PaperChoice::A5:
            pageWidth = 421;
            pageHeight = 595;
            return;
        case PaperChoice::Capture:
            break;
    }
    // One pixel becomes one point here: an 800x600 image gets an 800x600 page. The fixed papers
    // above ignore the image's size and are always upright.
    pageWidth = width;
    pageHeight = height;
}

const char* ConvertUsage() {
    return "Usage: quoralt-convert [--quality N] [--paper capture|a3|a4|a5|a6] -o OUTPUT INPUT...\n"
           "\n"
           "Writes PNG, binary PPM (P6) or 24-bit BMP images as JPEG, BMP, GIF or PDF,\n"
           "chosen by the extension of OUTPUT (.jpg/.jpeg, .bmp, .gif, .pdf).\n"
           "A PDF gets one page per INPUT, in order; the other formats take one INPUT.\n"
           "\n"
           "  --quality N   JPEG quality from 1 to 100, for .jpg files and PDF pages (default 75)\n"
           "  --paper P     PDF page size: capture (the image's own size, default), a3, a4, a5;\n"
           "                a6 is the same as capture\n"
           "  -o OUTPUT     the file to write; it appears only when everything succeeded\n"
           "  -h, --help    show this text\n"
           "\n"
           "Exit status: 0 done, 1 an input, the output or a writer failed, 2 bad command line.\n";
}

}  // namespace quoralt
