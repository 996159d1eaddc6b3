#pragma once

#include <string>
#include <vector>

namespace quoralt {

// The argument that stands for HTML on standard input.
inline const std::string StandardInputArgument = "-";

// The addresses of the command line's arguments: one without "://" that names an
// existing regular file becomes that file's file: address; the rest stay as given.
// Lines of a list never go through here: a list is often made by others.
std::vector<std::string> AddressesOfArguments(const std::vector<std::string>& arguments);

// The relay's part: reads all of standard input and puts it in place of standard
// input as a file that lives in memory only, which the worker then inherits. The
// worker runs in a process group of its own, where reading a terminal would stop it;
// and nothing is left on disk. Throws Error when it cannot be read or is too large.
void HoldStandardInput();

// The worker's part: all of standard input. Throws Error when it cannot be read.
std::string ReadStandardInput();

// The current folder as a file: address ending in "/", what the relative links of a
// page from standard input resolve against by default.
std::string CurrentFolderAddress();

}  // namespace quoralt
