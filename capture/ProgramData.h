#pragma once

#include <string>

namespace quoralt {

// A file that ships with the programs, by its path under the data folder
// (share/quoralt once installed, build/data in the build tree), for example
// "autoconsent/rules.json". Empty when it is in neither place.
std::string ProgramDataFile(const std::string& relativePath);

// The folder WebKit loads our page-process extension from: lib/quoralt/web-extension
// once installed, its build folder in the build tree. Empty when neither holds it.
std::string PageExtensionFolder();

// The name of the JavaScript world our scripts run in, apart from the page's own: the
// page can neither see nor change what we define there.
inline constexpr char OurScriptWorld[] = "quoralt";

// The key of the extension's initialization data (a{sv}) under which the program hands
// over the headers for every request of a page, as a(ss) of names and values.
inline constexpr char PageExtensionRequestHeaders[] = "request-headers";
// The key under which it hands over the generic hiding tables, as a{say} of names and
// the tables' text.
inline constexpr char PageExtensionHidingTables[] = "generic-hiding-tables";

}  // namespace quoralt
