/*
 * Turns cairo surfaces into three-byte raster pictures, laying translucent pixels on white.
 * CopySurfaceRect does the clipping and the pixel work, and both whole-surface functions go
 * through it. The releasing one copies in bands and gives finished memory pages back between them,
 * but only when it holds the sole reference.
 */
#include "capture/SurfaceCopy.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace quoralt {

void CopySurfaceRect(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int sourceX, int sourceY, int width,
                     int height, RasterImage& target, int destX, int destY, AlphaPlane* alpha) {
    // Cairo may still have drawing pending, which must reach memory before the pixels are read
    // directly.
    surface->flush();
    const unsigned char* data = surface->get_data();
    if (data == nullptr) {
        return;
    }
    // Clip against both pictures.
    const int shiftX = std::max({0, -sourceX, -destX});
    const int shiftY = std::max({0, -sourceY, -destY});
    // Both corners move together and the size shrinks by as much: sourceX -10, destX 0 and width
    // 100 become 0, 10 and 90.
    sourceX += shiftX;
    destX += shiftX;
    sourceY += shiftY;
    destY += shiftY;
    width = std::min({width - shiftX, surface->get_width() - sourceX, target.Width() - destX});
    height = std::min({height - shiftY, surface->get_height() - sourceY, target.Height() - destY});
    if (width <= 0 || height <= 0) {
        return;
    }
    // In RGB24 the top byte is undefined, so it must not be read as coverage.
    const bool opaque = cairo_image_surface_get_format(surface->cobj()) == CAIRO_FORMAT_RGB24;
    const int stride = surface->get_stride();
    for (int y = 0; y < height; ++y) {
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(sourceY + y) * stride) +
            sourceX;
        std::uint8_t* out = target.Pixel(destX, destY + y);
        if (alpha != nullptr) {
            std::uint8_t* coverage = alpha->Row(destY + y) + destX;
            for (int x = 0; x < width; ++x) {
                coverage[x] = opaque ? 255 : static_cast<std::uint8_t>(in[x] >> 24);
            }
        }
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = in[x];
            // Premultiplied: laying a pixel on white adds the missing coverage.
            const std::uint32_t missing = opaque ? 0 : 255 - (argb >> 24);
            // The bytes go out as blue, green, red. Half-covered red, 0x80800000, has 127 missing
            // and becomes 127, 127, 255. A premultiplied channel is at most its alpha, so the sum
            // stays within 255.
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

RasterImage SurfaceToRasterReleasing(Cairo::RefPtr<Cairo::ImageSurface> surface, AlphaPlane* alpha) {
    // Held by this handle alone: no other handle (cairomm's count) and no other
    // reference to the cairo surface (cairo's own count).
    const bool soleHolder = surface && surface.refcount_() != nullptr && *surface.refcount_() == 1 &&
                            cairo_surface_get_reference_count(surface->cobj()) == 1;
    if (alpha != nullptr) {
        *alpha = surface ? AlphaPlane(surface->get_width(), surface->get_height()) : AlphaPlane();
    }
    // Also taken for a null surface, which gives an empty picture. Giving pages back here would
    // destroy pixels another holder may still read.
    if (!soleHolder) {
        if (!surface) {
            return RasterImage();
        }
        RasterImage image(surface->get_width(), surface->get_height());
        CopySurfaceRect(surface, 0, 0, image.Width(), image.Height(), image, 0, 0, alpha);
        return image;
    }
    surface->flush();
    RasterImage image(surface->get_width(), surface->get_height());
    const auto base = reinterpret_cast<std::uintptr_t>(surface->get_data());
    const auto stride = static_cast<std::uintptr_t>(surface->get_stride());
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // The first whole page of the surface not yet given back.
    std::uintptr_t released = (base + pageSize - 1) / pageSize * pageSize;
    constexpr int BandRows = 128;
    for (int top = 0; top < image.Height(); top += BandRows) {
        const int rows = std::min(BandRows, image.Height() - top);
        CopySurfaceRect(surface, 0, top, image.Width(), rows, image, 0, top, alpha);
        const std::uintptr_t copiedEnd = base + static_cast<std::uintptr_t>(top + rows) * stride;
        // Rounded down, so a page that also holds uncopied rows waits for the next band: with
        // 4096-byte pages, a copy ending at address 10000 releases up to 8192. The start was
        // rounded up for the same reason, to spare memory before the first row.
        const std::uintptr_t wholePagesEnd = copiedEnd / pageSize * pageSize;
        if (wholePagesEnd > released) {
            // Nothing reads these rows again; the surface is dropped once copied.
            // (For a shared-memory surface this frees nothing until then.)
            ::madvise(reinterpret_cast<void*>(released), wholePagesEnd - released, MADV_DONTNEED);
            released = wholePagesEnd;
        }
    }
    return image;
}

}  // namespace quoralt
