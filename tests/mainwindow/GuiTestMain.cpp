#include <gtest/gtest.h>
#include <gtkmm/application.h>

// GUI tests need GTK initialised once, before any widget exists.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const auto application = Gtk::Application::create("org.quoralt.tests", Gio::APPLICATION_NON_UNIQUE);
    return RUN_ALL_TESTS();
}
