/*
 * Works out the folders and addresses the program uses from the running executable, the user's
 * GLib directories and the data folders set at build time. Nothing is created here, and where a
 * lookup can fail there is a fallback to return.
 */
#include "app/settings/ProgramFolders.h"

#include <glib.h>
#include <unistd.h>

#include <filesystem>

#include "app/settings/Settings.h"

namespace quoralt {
namespace {

std::string WithSlash(std::string folder) {
    // An empty path becomes "/", which is also what ProgramFolder gives when the working directory
    // cannot be read either.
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
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    // GLib returns null when no Pictures folder is configured; one that is missing or not writable
    // is passed over too.
    if (pictures != nullptr && IsWritableFolder(pictures)) return WithSlash(pictures);
    return WithSlash(g_get_home_dir());
}

std::string SiteDataFolder() {
    gchar* folder = g_build_filename(g_get_user_data_dir(), "quoralt", nullptr);
    std::string result(folder);
    g_free(folder);
    return result;
}

std::string WelcomePageAddress() {
    const std::string page = "/welcome/index.html";
    for (const std::string& folder :
         {ProgramFolder() + "../share/quoralt", std::string(QUORALT_BUILD_DATA_DIR),
          std::string(QUORALT_INSTALLED_DATA_DIR)}) {
        std::error_code error;
        // Resolves the "../" in the first candidate, giving the clean absolute path that
        // g_filename_to_uri needs.
        const auto file = std::filesystem::weakly_canonical(folder + page, error);
        if (error || !std::filesystem::is_regular_file(file, error)) continue;
        gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
        // A candidate that cannot be used moves the search to the next folder instead of ending
        // it.
        if (uri == nullptr) continue;
        std::string address(uri);
        g_free(uri);
        return address;
    }
    return "about:blank";
}

std::string SettingsStoreFile() {
    gchar* file = g_build_filename(g_get_user_config_dir(), "Orvessa", "Quoralt.reg", nullptr);
    std::string result(file);
    g_free(file);
    return result;
}

}  // namespace quoralt
