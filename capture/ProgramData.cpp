#include "capture/ProgramData.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace quoralt {
namespace {

namespace fs = std::filesystem;

// Whether this program runs from the build tree: then the build's own files are
// used, never those of an installed copy.
bool RunningFromBuildTree() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return false;
    }
    const std::string buildTree = QUORALT_BUILD_TREE "/";
    return exe.string().rfind(buildTree, 0) == 0;
}

std::string FirstExisting(const fs::path& inBuild, const fs::path& installed, bool folder) {
    std::error_code error;
    // A vector, not an initializer_list chosen by ?:, whose array would be gone before the loop.
    const std::vector<fs::path> candidates =
        RunningFromBuildTree() ? std::vector<fs::path>{inBuild, installed} : std::vector<fs::path>{installed};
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
                         fs::path(QUORALT_INSTALLED_DATA_DIR) / relativePath, false);
}

std::string PageExtensionFolder() {
    return FirstExisting(QUORALT_BUILD_EXTENSION_DIR, QUORALT_INSTALLED_EXTENSION_DIR, true);
}

}  // namespace quoralt
