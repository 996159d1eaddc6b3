#include "capture/ProgramData.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace quoralt {
namespace {

namespace fs = std::filesystem;

fs::path ThisProgram() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : exe;
}

// Whether this program runs from the build tree: then the build's own files are
// used, never those of an installed copy.
bool RunningFromBuildTree() {
    const std::string buildTree = QUORALT_BUILD_TREE "/";
    return ThisProgram().string().rfind(buildTree, 0) == 0;
}

// Where the installation this program belongs to begins, from the folder it lies in
// (bin/, or libexec/quoralt/ for the grab worker); empty elsewhere. A package installs
// under another prefix than the build was configured with.
fs::path InstalledPrefix() {
    const std::string folder = ThisProgram().parent_path().string();
    for (const std::string& inside :
         {std::string("/") + QUORALT_BINDIR, std::string("/") + QUORALT_LIBEXECDIR "/quoralt"}) {
        if (folder.size() > inside.size() && folder.ends_with(inside)) {
            return folder.substr(0, folder.size() - inside.size());
        }
    }
    return {};
}

// The first of: the build tree's copy (when running from there), the copy under this
// program's own installation, the copy where the build would install it.
std::string FirstExisting(const fs::path& inBuild, const fs::path& underPrefix, const fs::path& installed,
                          bool folder) {
    std::vector<fs::path> candidates;
    if (RunningFromBuildTree()) {
        candidates.push_back(inBuild);
    }
    if (const fs::path prefix = InstalledPrefix(); !prefix.empty()) {
        candidates.push_back(prefix / underPrefix);
    }
    candidates.push_back(installed);
    std::error_code error;
    for (const fs::path& candidate : candidates) {
        const bool found =
            folder ? fs::is_directory(candidate, error) : fs::is_regular_file(candidate, error);
        if (found) {
            return candidate.string();
        }
    }
    return {};
}

}  // namespace

std::string ProgramDataFile(const std::string& relativePath) {
    return FirstExisting(fs::path(QUORALT_BUILD_DATA_DIR) / relativePath,
                         fs::path(QUORALT_DATADIR) / "quoralt" / relativePath,
                         fs::path(QUORALT_INSTALLED_DATA_DIR) / relativePath, false);
}

std::string PageExtensionFolder() {
    return FirstExisting(QUORALT_BUILD_EXTENSION_DIR, fs::path(QUORALT_LIBDIR) / "quoralt/web-extension",
                         QUORALT_INSTALLED_EXTENSION_DIR, true);
}

}  // namespace quoralt
