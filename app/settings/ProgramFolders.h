#pragma once

#include <string>

namespace quoralt {

// The folder of the running program's executable, ending in "/".
std::string ProgramFolder();

// Where output files go by default: the user's Pictures folder, otherwise the
// home folder. Always ends in "/".
std::string DefaultOutputFolder();

// Where the main window's browser keeps cookies and site data across runs:
// $XDG_DATA_HOME/quoralt.
std::string SiteDataFolder();

// The program's own welcome page as a file:// address: next to an installed
// program (../share/quoralt), in the build tree, or in the install prefix.
// "about:blank" when none of them holds it.
std::string WelcomePageAddress();

}  // namespace quoralt
