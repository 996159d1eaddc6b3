#include "capture/SurfaceCopy.h"

#include <algorithm>
#include <cstdint>

namespace quoralt {

void CopySurfaceRect(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int sourceX, int sourceY, int width,
                     int height, RasterImage& target, int destX, int destY) {
    surface->flush();
    const unsigned char* data = surface->get_data();
    if (data == nullptr) {
        return;
    }
    // Clip against both pictures.
    const int shiftX = std::max({0, -sourceX, -destX});
    const int shiftY = std::max({0, -sourceY, -destY});
    sourceX += shiftX;
    destX += shiftX;
    sourceY += shiftY;
    destY += shiftY;
    width = std::min({width - shiftX, surface->get_width() - sourceX, target.Width() - destX});
    height = std::min({height - shiftY, surface->get_height() - sourceY, target.Height() - destY});
    if (width <= 0 || height <= 0) {
        return;
    }
    const bool opaque = cairo_image_surface_get_format(surface->cobj()) == CAIRO_FORMAT_RGB24;
    const int stride = surface->get_stride();
    for (int y = 0; y < height; ++y) {
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(sourceY + y) * stride) +
            sourceX;
        std::uint8_t* out = target.Pixel(destX, destY + y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = in[x];
            // Premultiplied: laying a pixel on white adds the missing coverage.
            const std::uint32_t missing = opaque ? 0 : 255 - (argb >> 24);
            out[0] = static_cast<std::uint8_t>((argb & 0xff) + missing);
            out[1] = static_cast<std::uint8_t>(((argb >> 8) & 0xff) + missing);
            out[2] = static_cast<std::uint8_t>(((argb >> 16) & 0xff) + missing);
            out += 3;
        }
    }
}

RasterImage SurfaceToRaster(const Cairo::RefPtr<Cairo::ImageSurface>& surface) {
    RasterImage image(surface->get_width(), surface->get_height());
    CopySurfaceRect(surface, 0, 0, image.Width(), image.Height(), image, 0, 0);
    return image;
}

}  // namespace quoralt
