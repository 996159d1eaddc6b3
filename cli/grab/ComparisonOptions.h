#pragma once

#include <string>

#include "cli/grab/GrabOptions.h"

namespace quoralt {

// --compare-with's folder: it must be there. Throws Error.
std::string EarlierRunFolder(const std::string& value);
// What would make two captures of an unchanged page differ is stopped: animations and
// transitions end at once, and no text caret is drawn.
void HoldStill(PageChanges& changes);
// --change-threshold: a number from 0 to 1. Throws Error.
double ChangeThreshold(const std::string& value);
// What a comparison needs of the other options: --output-dir, a --name that gives a
// page the same name in each run, a format that can be read back. Throws Error.
void CheckComparison(const GrabOptions& options);

}  // namespace quoralt
