#pragma once

#include <string>

namespace quoralt {

// The folder of the running program's executable, ending in "/".
std::string ProgramFolder();

// Where output files go by default: the program's folder when it is
// writable, otherwise the user's Pictures folder, otherwise the home folder.
// Always ends in "/".
std::string DefaultOutputFolder();

}  // namespace quoralt
