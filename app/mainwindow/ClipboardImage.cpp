/*
 * Copies a RasterImage into a newly created GDK pixbuf and hands that to the desktop clipboard.
 */
#include "app/mainwindow/ClipboardImage.h"

#include <gtkmm/clipboard.h>

#include <cstdint>

#include "base/Error.h"

namespace quoralt {

Glib::RefPtr<Gdk::Pixbuf> PixbufOf(const RasterImage& image) {
    auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, image.Width(), image.Height());
    if (!pixbuf) {
        throw Error("Not enough memory to copy the image");
    }
    guint8* pixels = pixbuf->get_pixels();
    // Rows may be padded beyond three bytes per pixel, so each one starts at y times the stride.
    const int stride = pixbuf->get_rowstride();
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* from = image.Row(y);
        guint8* to = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < image.Width(); ++x, from += 3, to += 3) {
            // The outer bytes swap places: a source pixel 10, 20, 30 is written as 30, 20, 10.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return pixbuf;
}

void PutImageOnClipboard(const RasterImage& image) {
    Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)->set_image(PixbufOf(image));
}

}  // namespace quoralt
