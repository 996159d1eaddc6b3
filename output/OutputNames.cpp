/*
 * Builds the names that captures are saved under and the options of the save dialog. An automatic
 * name is put together by plain joining, from a folder that OutputFolderWithSeparator has given
 * its final slash, a time stamp and a cleaned title; FreeFileName then steps aside for anything
 * that already has that name.
 */
#include "output/OutputNames.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace quoralt {
namespace {

constexpr std::string_view kCharactersReplacedInTitle = "\"*+,/:<>?\\|";

// Looks at the link itself and not its target, so a symbolic link that points nowhere still counts
// as taken.
bool NameIsTaken(const std::string& fileName) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(fileName, error);
    // A name that cannot even be checked is left to the writer, which reports the reason.
    return !error && status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

FileFilter FormatFileFilter(OutputFormat format) {
    switch (format) {
        case OutputFormat::Jpg:
            return {"Jpeg files (*.jpg)", {"*.jpg"}};
        case OutputFormat::Bmp:
            return {"Bitmap files (*.bmp)", {"*.bmp"}};
        case OutputFormat::Gif:
            return {"GIF files (*.gif)", {"*.gif"}};
        case OutputFormat::Png:
            return {"PNG files (*.png)", {"*.png"}};
        case OutputFormat::Webp:
            return {"WebP files (*.webp)", {"*.webp"}};
        case OutputFormat::Pdf:
            return {"PDF files (*.pdf)", {"*.PDF"}};
        case OutputFormat::None:
            break;
    }
    return {};
}

// "News: A/B?" becomes "News_ A_B_". Replacing the slash keeps a title from naming a subfolder,
// and since only ASCII characters are replaced, UTF-8 sequences stay whole.
std::string TitleForFileName(const std::string& title) {
    std::string result = title;
    for (char& c : result) {
        if (kCharactersReplacedInTitle.find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return result;
}

// An empty setting stays empty, as a lone "/" would turn it into the root folder.
std::string OutputFolderWithSeparator(OutputSettings& settings) {
    std::string folder = settings.Path();
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
        settings.SetPath(folder);
    }
    return folder;
}

std::string AutomaticFileName(const std::string& folder, const LocalDateTime& time, const std::string& title,
                              const std::string& extension) {
    // Nothing is inserted between folder and name: "/out" would give "/outQOR_...". The extension
    // comes without its dot.
    return folder + "QOR_" + FileNameStamp(time) + "_" + TitleForFileName(title) + "." + extension;
}

std::string AutomaticPdfFileName(const std::string& folder, const LocalDateTime& time) {
    return folder + "QOR_" + FileNameStamp(time) + ".pdf";
}

std::string FreeFileName(const std::string& fileName) {
    if (!NameIsTaken(fileName)) {
        return fileName;
    }
    // The extension starts at the last dot of the last path component.
    const std::size_t slash = fileName.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = fileName.rfind('.');
    // A dot in a folder name is no extension: "/a.b/page" is tried next as "/a.b/page (2)", while
    // "/a/x.pdf" becomes "/a/x (2).pdf".
    if (dot == std::string::npos || dot < nameStart) {
        dot = fileName.size();
    }
    const std::string base = fileName.substr(0, dot);
    const std::string extension = fileName.substr(dot);
    // Starts at 2 because the plain name counts as the first.
    for (int number = 2;; ++number) {
        std::string candidate = base + " (" + std::to_string(number) + ")" + extension;
        if (!NameIsTaken(candidate)) {
            return candidate;
        }
    }
}

FileDialogOptions SaveDialogOptions(const std::string& initialFolder, const FileFilter& filter,
                                    const std::string& defaultExtension) {
    FileDialogOptions options;
    options.Title = "Please select a filename...";
    options.InitialFolder = initialFolder;
    // The empty filter that FormatFileFilter returns for None is left out of the dialog.
    if (!filter.Name.empty() || !filter.Patterns.empty()) {
        options.Filters.push_back(filter);
    }
    options.DefaultExtension = defaultExtension;
    return options;
}

}  // namespace quoralt
