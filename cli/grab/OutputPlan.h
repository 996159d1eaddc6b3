#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/grab/FileNameTemplate.h"
#include "cli/grab/GrabOptions.h"
#include "cli/grab/RunChannel.h"
#include "cli/grab/ViewportSize.h"
#include "output/OutputSettings.h"

namespace quoralt {

// Where the captures of one run go.
struct OutputPlan {
    OutputFormat Format = OutputFormat::Jpg;
    // The exact file: the PDF document, or the one image file of a single address.
    // Empty: automatic names in Folder.
    std::string File;
    // "" for the current folder, otherwise ending in "/".
    std::string Folder;
    // --name: how the files in Folder are named; unset: automatically.
    std::optional<FileNameTemplate> Names;
    bool SkipExisting = false;
    // The run's viewport sizes. With several, a name that does not say the size (an
    // automatic one, -o FILE, a --name without [viewport]) gets _WxH before its extension.
    std::vector<ViewportSize> Viewports = std::vector<ViewportSize>(1);

    bool SeveralViewports() const { return Viewports.size() > 1; }
    // The size of a capture, by its place among the run's sizes.
    const ViewportSize& Viewport(int view) const;
    // A file name as this size's capture takes it.
    std::string ForViewport(const std::string& fileName, int view) const;
};

// Decides the format and the output of a run of addressCount addresses from -o and
// --format. Throws Error with a one-line reason when they do not fit together (also
// --lossless for another format than WebP, the naming options for a PDF) or the output
// folder does not exist; nothing has been written then, except that --output-dir's
// folder is made when missing.
OutputPlan PlanOutput(const GrabOptions& options, std::size_t addressCount);

// The file --name gives a page: the folder, the expanded template (with its viewport
// suffix) and the format's extension (before a free name is looked for). Only for a
// plan with Names.
std::string NamedFile(const OutputPlan& plan, const FileNameValues& values);

// With --skip-existing: the file of the address as given, with its line in the list
// (or place among the arguments) from 1, when it is there already.
std::optional<std::string> ExistingNamedFile(const OutputPlan& plan, const std::string& address,
                                             std::size_t number, int view = 0);

// The same check as a run's record: "skipped", naming the file that is there.
std::optional<AddressReport> SkippedAsExisting(const OutputPlan& plan, const FedAddress& address);

}  // namespace quoralt
