#pragma once

#include <gdkmm/pixbuf.h>

#include "image/RasterImage.h"

namespace quoralt {

// The picture as GDK holds it: same pixels, red-green-blue, no alpha.
Glib::RefPtr<Gdk::Pixbuf> PixbufOf(const RasterImage& image);

// Puts the picture on the desktop's clipboard, where any program can paste it.
void PutImageOnClipboard(const RasterImage& image);

}  // namespace quoralt
