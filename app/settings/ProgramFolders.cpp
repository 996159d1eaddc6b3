#include "app/settings/ProgramFolders.h"

#include <glib.h>
#include <unistd.h>

#include <filesystem>

#include "app/settings/Settings.h"

namespace quoralt {
namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool IsWritableFolder(const std::string& folder) {
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error) &&
           ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

std::string ProgramFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return WithSlash(std::filesystem::current_path(error).string());
    return WithSlash(exe.parent_path().string());
}

std::string DefaultOutputFolder() {
    const std::string program = ProgramFolder();
    if (IsWritableFolder(program)) return program;
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    if (pictures != nullptr && IsWritableFolder(pictures)) return WithSlash(pictures);
    return WithSlash(g_get_home_dir());
}

std::string SettingsStoreFile() {
    gchar* file = g_build_filename(g_get_user_config_dir(), "Orvessa", "Quoralt.reg", nullptr);
    std::string result(file);
    g_free(file);
    return result;
}

}  // namespace quoralt
