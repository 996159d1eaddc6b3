#pragma once

#include <cstddef>
#include <string>

#include "cli/grab/GrabOptions.h"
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
};

// Decides the format and the output of a run of addressCount addresses from -o and
// --format. Throws Error with a one-line reason when they do not fit together (also
// --lossless for another format than WebP) or the output folder does not exist;
// nothing has been written then.
OutputPlan PlanOutput(const GrabOptions& options, std::size_t addressCount);

}  // namespace quoralt
