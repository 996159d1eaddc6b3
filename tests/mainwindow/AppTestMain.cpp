#include <gtest/gtest.h>
#include <gtkmm/application.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// The program's tests keep their settings store, their site data and their
// Pictures folder in a folder of their own, set before GLib reads the
// environment.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    char folder[] = "/tmp/quoralt-config-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return 1;
    }
    const std::filesystem::path root(folder);
    std::filesystem::create_directories(root / "Pictures");
    {
        std::ofstream dirs(root / "user-dirs.dirs");
        dirs << "XDG_PICTURES_DIR=\"" << (root / "Pictures").string() << "\"\n";
    }
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    int result = 0;
    {
        const auto application =
            Gtk::Application::create("org.quoralt.apptests", Gio::APPLICATION_NON_UNIQUE);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
