#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "cli/grab/FileNameTemplate.h"
#include "cli/grab/GrabOptions.h"
#include "cli/grab/RunChannel.h"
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
};

// Decides the format and the output of a run of addressCount addresses from -o and
// --format. Throws Error with a one-line reason when they do not fit together (also
// --lossless for another format than WebP, the naming options for a PDF) or the output
// folder does not exist; nothing has been written then, except that --output-dir's
// folder is made when missing.
OutputPlan PlanOutput(const GrabOptions& options, std::size_t addressCount);

// The file --name gives a page: the folder, the expanded template and the format's
// extension (before a free name is looked for). Only for a plan with Names.
std::string NamedFile(const OutputPlan& plan, const FileNameValues& values);

// With --skip-existing: the file of the address as given, with its line in the list
// (or place among the arguments) from 1, when it is there already.
std::optional<std::string> ExistingNamedFile(const OutputPlan& plan, const std::string& address,
                                             std::size_t number);

// The same check as a run's record: "skipped", naming the file that is there.
std::optional<AddressReport> SkippedAsExisting(const OutputPlan& plan, const FedAddress& address);

}  // namespace quoralt
