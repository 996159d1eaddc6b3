/*
 * Settles where the captures of a run go, then answers for single addresses from that plan.
 * PlanOutput fixes the format first, since the later checks depend on it, and ends with a Folder,
 * one File, or neither for automatic names. The skip check builds its file name with NamedFile
 * from values known without loading the page, and SkippedAsExisting turns a hit into a finished
 * report.
 */
#include "cli/grab/OutputPlan.h"

#include <filesystem>
#include <system_error>

#include "base/Error.h"
#include "cli/grab/RunReport.h"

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

// --output-dir's folder, made when missing, so a fresh machine of a batch can write.
std::string MadeFolder(const std::string& path) {
    // Success is judged by the folder being there afterwards; error only adds the reason to the
    // message.
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (!IsFolder(path)) {
        throw Error("cannot make the folder " + path + (error ? ": " + error.message() : ""));
    }
    return path.back() == '/' ? path : path + "/";
}

bool NamingGiven(const GrabOptions& options) {
    return !options.OutputDir.empty() || !options.NameTemplate.empty() || options.SkipExisting;
}

}  // namespace

OutputPlan PlanOutput(const GrabOptions& options, std::size_t addressCount) {
    const std::string& output = options.Output;
    // "shots/" is a folder by its slash even when missing, which is left for AsFolder to refuse;
    // "shots" is one only if that folder exists, else a file name.
    const bool folderGiven = !output.empty() && (output.back() == '/' || IsFolder(output));

    OutputPlan plan;
    plan.Viewports = options.Viewports;
    // An explicit --format wins, then the format of the file name, with JPEG when the name tells
    // none; a folder or no -o keeps the plan's default.
    if (options.Format) {
        plan.Format = *options.Format;
    } else if (!output.empty() && !folderGiven) {
        plan.Format = FormatOfFileName(output).value_or(OutputFormat::Jpg);
    }
    // A name that tells no format cannot disagree, so it passes.
    if (options.Format && !output.empty() && !folderGiven) {
        const std::optional<OutputFormat> named = FormatOfFileName(output);
        if (named && *named != *options.Format) {
            throw Error("--format " + FormatExtension(*options.Format) + " disagrees with -o " + output +
                        ", whose extension says " + FormatExtension(*named));
        }
    }
    if (options.Lossless && plan.Format != OutputFormat::Webp) {
        // Said at once rather than writing a lossy file the user asked to be exact.
        throw Error("--lossless is for WebP files (-o NAME.webp or --format webp)");
    }

    if (NamingGiven(options)) {
        if (plan.Format == OutputFormat::Pdf) {
            throw Error(
                "--output-dir, --name and --skip-existing name the files of single pages; "
                "a PDF document is one file (-o FILE.pdf)");
        }
        if (!output.empty() && !folderGiven) {
            throw Error("--name names the files in a folder; -o " + output + " names one file");
        }
        if (!options.NameTemplate.empty()) {
            plan.Names.emplace(options.NameTemplate);
        }
        plan.SkipExisting = options.SkipExisting;
    }
    // Looked at before -o, so --output-dir wins over a folder given there.
    if (!options.OutputDir.empty()) {
        plan.Folder = MadeFolder(options.OutputDir);
        return plan;
    }
    if (output.empty()) {
        return plan;  // automatic names in the current folder
    }
    if (folderGiven) {
        plan.Folder = AsFolder(output);
        return plan;
    }
    // A PDF takes the pages of many addresses into its one file; the other formats need a file for
    // each.
    if (plan.Format != OutputFormat::Pdf && addressCount != 1) {
        throw Error("-o must be a folder when more than one address is given (or use --format pdf)");
    }
    // A folder that is not there is said now, not after the page has loaded.
    const std::filesystem::path parent = std::filesystem::path(output).parent_path();
    // A bare name such as "page.jpg" has an empty parent, meaning the current folder, and is not
    // checked.
    if (!parent.empty() && !IsFolder(parent.string())) {
        throw Error("no such folder: " + parent.string() + " (for -o " + output + ")");
    }
    plan.File = output;
    return plan;
}

// A view outside the list, such as -1, falls back to the first viewport. Viewports must hold at
// least one entry, or at() throws.
const ViewportSize& OutputPlan::Viewport(int view) const {
    const bool known = view >= 0 && static_cast<std::size_t>(view) < Viewports.size();
    return Viewports.at(known ? static_cast<std::size_t>(view) : 0);
}

std::string OutputPlan::ForViewport(const std::string& fileName, int view) const {
    return SeveralViewports() ? WithViewportSuffix(fileName, Viewport(view)) : fileName;
}

// plan.Names must be set. The viewport is added only when there are several and the template
// leaves it out, so that they do not share a name: Folder "out/", expanded name "home", Viewport
// "390x844" and extension "webp" give "out/home_390x844.webp".
std::string NamedFile(const OutputPlan& plan, const FileNameValues& values) {
    std::string name = plan.Folder + plan.Names->Expand(values);
    if (plan.SeveralViewports() && !plan.Names->NamesViewport()) {
        name += "_" + values.Viewport;
    }
    return name + "." + FormatExtension(plan.Format);
}

std::optional<std::string> ExistingNamedFile(const OutputPlan& plan, const std::string& address,
                                             std::size_t number, int view) {
    // Without a template there is no name to look for before the capture, so nothing is skipped.
    if (!plan.SkipExisting || !plan.Names) {
        return std::nullopt;
    }
    FileNameValues values = AddressFields(address);
    values.Number = number;
    values.Viewport = plan.Viewport(view).Text();
    const std::string name = NamedFile(plan, values);
    std::error_code error;
    // Any entry counts, a broken link too: it would not be replaced either.
    if (std::filesystem::exists(std::filesystem::symlink_status(name, error))) {
        return name;
    }
    return std::nullopt;
}

std::optional<AddressReport> SkippedAsExisting(const OutputPlan& plan, const FedAddress& address) {
    const std::optional<std::string> existing =
        ExistingNamedFile(plan, address.Address, static_cast<std::size_t>(address.Number), address.View);
    if (!existing) {
        return std::nullopt;
    }
    AddressReport report;
    report.Number = address.Number;
    report.Address = address.Address;
    report.View = address.View;
    report.Viewport = plan.Viewport(address.View).Text();
    report.Skipped = true;
    report.ErrorKind = ErrorKinds::Skipped;
    report.File = *existing;
    report.Destination = *existing;
    // A broken link counts as existing but has no size to read, so a failure here is reported as 0
    // bytes.
    std::error_code unknown;
    const auto size = std::filesystem::file_size(*existing, unknown);
    report.Bytes = unknown ? 0 : size;
    report.Reason = "the file " + *existing + " is there already";
    return report;
}

}  // namespace quoralt
