/*
 * Runs the linked tests with GTK initialised.
 */
#include <gtest/gtest.h>
#include <gtkmm/main.h>

int main(int argc, char** argv) {
    // Takes GTK's own options out of argv before GoogleTest parses it.
    Gtk::Main kit(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
