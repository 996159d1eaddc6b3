#pragma once

#include <string>

#include "base/Clock.h"
#include "base/Prompts.h"
#include "output/OutputSettings.h"

namespace quoralt {

// The save dialog's only filter for a single-file format; a filter with no name and no
// pattern for the others.
FileFilter FormatFileFilter(OutputFormat format);

// The page title as part of a file name: each of " * + , / : < > ? \ | becomes "_";
// every other character stays.
std::string TitleForFileName(const std::string& title);

// The Path setting made usable as a prefix: a final "/" is appended to the setting itself
// when it is not empty and has none. Returns the (possibly changed) setting.
std::string OutputFolderWithSeparator(OutputSettings& settings);

// Path + "QOR_" + stamp + "_" + title + "." + extension.
std::string AutomaticFileName(const std::string& folder, const LocalDateTime& time, const std::string& title,
                              const std::string& extension);

// Path + "QOR_" + stamp + ".pdf".
std::string AutomaticPdfFileName(const std::string& folder, const LocalDateTime& time);

// The name itself when nothing exists under it, otherwise the first free name of
// "base (2).ext", "base (3).ext", ... so that an automatic name never replaces an
// earlier capture.
std::string FreeFileName(const std::string& fileName);

// The dialog settings of "Please select a filename...".
FileDialogOptions SaveDialogOptions(const std::string& initialFolder, const FileFilter& filter,
                                    const std::string& defaultExtension);

}  // namespace quoralt
