/*
 * Turns the argument list into a ConvertOptions in two stages. The loop reads every argument from
 * left to right, checking each value on its own. The checks after it concern combinations, such as
 * the format against the number of inputs, and have to wait until all arguments are known because
 * options and inputs may come in any order. The first problem found ends the parse with an Error.
 */
#include "cli/convert/ConvertOptions.h"

#include <optional>

#include "base/Error.h"
#include "cli/common/CommandLine.h"

namespace quoralt {

ConvertOptions ParseConvertArguments(const std::vector<std::string>& arguments) {
    ConvertOptions options;
    std::optional<OutputFormat> format;
    bool haveOutput = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as inputs here, as does everything after "--",
        // which lets a file name start with a dash.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.Inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Reading goes on after this, so a bad option later on the line still throws even though
        // help was asked for.
        if (argument == "-h" || argument == "--help") {
            options.Help = true;
            continue;
        }
        if (argument == "--version") {
            options.Version = true;
            continue;
        }
        if (argument == "--lossless") {
            options.Lossless = true;
            continue;
        }
        if (argument == "--paper-split") {
            options.ContinueLongPages = true;
            continue;
        }
        // The flags above were matched as whole arguments, so whatever reaches this point must be
        // an option that takes a value.
        auto [name, value] = SplitOptionArgument(argument);
        if (name != "--quality" && name != "--paper" && name != "--format" && name != "-o") {
            throw Error("unknown option " + name);
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                throw Error(name + " wants a value");
            }
            // Moves the loop past the value so it isn't read again as an input. The next argument
            // is taken whatever it looks like: "-o --lossless" names a file "--lossless".
            value = arguments[++i];
        }
        if (name == "--quality") {
            options.Quality = NumberIn(name, *value, 1, 100);
        } else if (name == "--paper") {
            options.PaperEntry = PaperOption(*value);
        } else if (name == "--format") {
            format = FormatOption(*value);
        } else {
            // A second output is refused, while a repeated --quality, --paper or --format replaces
            // the earlier one.
            if (haveOutput) {
                throw Error("more than one output file given");
            }
            if (value->empty()) {
                throw Error("-o wants a file name");
            }
            options.Output = *value;
            haveOutput = true;
        }
    }
    // Returns before the completeness checks, so "--help" works without an output or input. The
    // other fields may then be unfinished and must not be used for converting.
    if (options.Help || options.Version) {
        return options;
    }
    if (!haveOutput) {
        throw Error("no output file given (-o OUTPUT)");
    }
    // --format wins and the extension is then not looked at, so "-o page.dat --format png" is
    // accepted. Without it, an unknown extension throws inside FormatOfFileName, and a missing one
    // is handled here.
    if (!format) {
        format = FormatOfFileName(options.Output);
        if (!format) {
            throw Error("cannot tell the format from \"" + options.Output + "\"; give --format " +
                        FormatNamesText());
        }
    }
    options.Format = *format;
    // Has to follow the choice of format, since WebP may come from the extension alone.
    if (options.Lossless && options.Format != OutputFormat::Webp) {
        throw Error("--lossless is for WebP files");
    }
    if (options.Inputs.empty()) {
        throw Error("no input file given");
    }
    // A PDF takes one or more inputs; for "-o a.png x.ppm y.ppm" the count is 2 and the line is
    // refused.
    if (options.Format != OutputFormat::Pdf && options.Inputs.size() != 1) {
        throw Error("a ." + FormatExtension(options.Format) + " file takes exactly one input, " +
                    std::to_string(options.Inputs.size()) + " given");
    }
    return options;
}

const char* ConvertUsage() {
    return "Usage: quoralt-convert [options] -o OUTPUT INPUT...\n"
           "\n"
           "Writes PNG, binary PPM (P6) or 24-bit BMP images as JPEG, PNG, BMP, GIF, WebP or PDF,\n"
           "chosen by --format or by the extension of OUTPUT (.jpg/.jpeg, .png, .bmp, .gif, .webp,\n"
           ".pdf).\n"
           "A PDF gets the INPUTs in order; the other formats take one INPUT.\n"
           "\n"
           "  --format F    jpg, png, bmp, gif, webp or pdf (default: the extension of OUTPUT)\n"
           "  --quality N   JPEG and WebP quality from 1 to 100, for .jpg and .webp files and PDF\n"
           "                pages (default 75)\n"
           "  --lossless    WebP with exactly the input's pixels instead of --quality\n"
           "  --paper P     PDF page size: capture (the image's own size, default), a3, a4, a5, a6\n"
           "  --paper-split an image taller than the paper's proportion continues on further\n"
           "                sheets at full width (default: fit on one sheet)\n"
           "  -o OUTPUT     the file to write; it appears only when everything succeeded\n"
           "  -h, --help    show this text\n"
           "  --version     print the version and stop\n"
           "\n"
           "Exit status: 0 done, 1 an input, the output or a writer failed, 2 bad command line.\n";
}

}  // namespace quoralt
