// Opens the font picker as the settings dialog sets it up, with two fonts in
// the used section and a symbol font under the cursor, and saves a picture
// of the screen. Usage: fontpicker_shot OUTPUT.png (under Xvfb).
#include <gtkmm.h>

#include <cstdio>
#include <string>

#include "controls/fontpicker/FontListPopup.h"
#include "controls/fontpicker/FontPicker.h"
#include "controls/fontpicker/FontPreviewPopup.h"
#include "tests/fontpicker/SyntheticEvents.h"
#include "tests/fontpicker/TestFonts.h"

int main(int argc, char** argv) {
    using namespace quoralt;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    AddTestFonts();
    gtk_init(&argc, &argv);
    // gtk_init starts only the C library; the C++ wrappers need their own setup before the first
    // gtkmm widget is created.
    Gtk::Main::init_gtkmm_internals();

    Gtk::Window window;
    window.set_title("Font picker");
    Gtk::Box row(Gtk::ORIENTATION_HORIZONTAL, 8);
    row.set_border_width(12);
    Gtk::Label label("Header font:");
    FontPicker picker;
    picker.SetFontTypes(FontKinds::All());
    picker.SetPreviewText("Quoralt - custom header");
    picker.set_size_request(185, 24);
    picker.Loaded();
    // Each write that finds an entry moves it to the front of the used section, so the last one
    // ends up on top; a name without a match adds nothing.
    picker.SetFontName("Verdana");
    picker.SetFontName("DejaVu Serif");
    picker.SetFontName("Liberation Sans");
    row.pack_start(label, Gtk::PACK_SHRINK);
    row.pack_start(picker, Gtk::PACK_SHRINK);
    window.add(row);
    window.move(60, 60);
    window.show_all();
    PumpUntil([&] { return picker.get_mapped(); });

    picker.DropDown();
    PumpUntil([&] { return picker.PreviewWindow().get_mapped(); });
    // Starts behind the used entries to select the first symbol font in the main part of the list.
    for (std::size_t i = static_cast<std::size_t>(picker.UsedCount()); i < picker.Items().size(); ++i) {
        if (ItemKindCode(picker.Items()[i]) == "TS") {
            picker.ChooseItem(static_cast<int>(i));
            break;
        }
    }
    // Gives the windows at least 20 * 20 = 400 ms to finish drawing before the picture is taken.
    for (int i = 0; i < 20; ++i) {
        Pump();
        g_usleep(20 * 1000);
    }

    // The list and the preview are windows of their own, so the picture is taken from the root
    // window.
    auto root = Gdk::Display::get_default()->get_default_screen()->get_root_window();
    auto shot = Gdk::Pixbuf::create(root, 0, 0, 640, 420);
    shot->save(argv[1], "png");
    std::printf("FontName=%s, list has %zu items, %d used\n", picker.FontName().c_str(),
                picker.Items().size(), picker.UsedCount());
    // Closing would commit the symbol font, so it comes after the picture and the printed name.
    picker.CloseUp();
    return 0;
}
