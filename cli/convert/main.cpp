/*
 * Runs the converter and maps each outcome to an exit status: 0 for success, help or version, 1
 * for a failed conversion, 2 for arguments that could not be parsed. Parsing and converting have
 * separate try blocks, which is what keeps statuses 1 and 2 apart. Errors go to standard error,
 * help and version to standard output.
 */
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/Version.h"
#include "cli/convert/ConvertImages.h"
#include "cli/convert/ConvertOptions.h"
#include "image/ReplacingFile.h"

int main(int argc, char** argv) {
    constexpr int Failed = 1;
    constexpr int BadCommandLine = 2;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    quoralt::ConvertOptions options;
    try {
        options = quoralt::ParseConvertArguments(arguments);
    } catch (const quoralt::Error& error) {
        std::cerr << "quoralt-convert: " << error.what() << " (see --help)\n";
        return BadCommandLine;
    }
    if (options.Help) {
        std::cout << quoralt::ConvertUsage();
        return 0;
    }
    if (options.Version) {
        std::cout << "quoralt-convert " << quoralt::VersionNumber << "\n";
        return 0;
    }
    // Comes before ConvertImages sets up its output file, and after the help and version exits,
    // which write none.
    quoralt::InstallOutputFileSignalHandlers();
    try {
        // bad_alloc derives from std::exception, so its handler has to stand first to be reached.
        quoralt::ConvertImages(options);
    } catch (const std::bad_alloc&) {
        std::cerr << "quoralt-convert: not enough memory\n";
        return Failed;
    } catch (const std::exception& error) {
        std::cerr << "quoralt-convert: " << error.what() << "\n";
        return Failed;
    }
    return 0;
}
