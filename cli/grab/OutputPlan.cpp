#include "cli/grab/OutputPlan.h"

#include <filesystem>
#include <system_error>

#include "base/Error.h"

namespace quoralt {
namespace {

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::string AsFolder(const std::string& path) {
    if (!IsFolder(path)) {
        throw Error("no such folder: " + path);
    }
    return path.back() == '/' ? path : path + "/";
}

}  // namespace

OutputPlan PlanOutput(const GrabOptions& options, std::size_t addressCount) {
    const std::string& output = options.Output;
    const bool folderGiven = !output.empty() && (output.back() == '/' || IsFolder(output));

    OutputPlan plan;
    if (options.Format) {
        plan.Format = *options.Format;
    } else if (!output.empty() && !folderGiven) {
        plan.Format = FormatOfFileName(output).value_or(OutputFormat::Jpg);
    }
    if (options.Lossless && plan.Format != OutputFormat::Webp) {
        // Said at once rather than writing a lossy file the user asked to be exact.
        throw Error("--lossless is for WebP files (-o NAME.webp or --format webp)");
    }

    if (output.empty()) {
        return plan;  // automatic names in the current folder
    }
    if (folderGiven) {
        plan.Folder = AsFolder(output);
        return plan;
    }
    if (plan.Format != OutputFormat::Pdf && addressCount != 1) {
        throw Error("-o must be a folder when more than one address is given (or use --format pdf)");
    }
    plan.File = output;
    return plan;
}

}  // namespace quoralt
