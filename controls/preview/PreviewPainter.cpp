/*
 * Renders the visible part of a preview by working backwards from each view pixel to the image.
 * Because zoom and origin act separately on x and y, the source pixels and weights are worked out
 * once per column and once per row, then combined in the pixel loop. View pixels that fall outside
 * the image get the background colour.
 */
#include "controls/preview/PreviewPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quoralt {

namespace {

// One axis of the sampling: for each view position, the two source pixels
// to blend and the weight of the second (0..256), or no source at all.
struct Tap {
    // A negative First marks a view position outside the image; PaintPreviewArea tests it before
    // touching any image data.
    int First = -1;
    int Second = -1;
    std::uint32_t Weight = 0;
};

std::vector<Tap> AxisTaps(int viewLength, double origin, double scale, int imageLength) {
    std::vector<Tap> taps(static_cast<std::size_t>(viewLength));
    for (int v = 0; v < viewLength; ++v) {
        // Maps the centre of the view pixel, not its corner, into the image. At scale 0.5 and
        // origin 0, view pixel 3 lands on 3.5 / 0.5 = 7.
        const double position = (v + 0.5 - origin) / scale;
        if (position < 0 || position >= imageLength) {
            continue;
        }
        // Image pixel centres lie at half positions, hence the shift by 0.5. Position 7 becomes
        // 6.5, so pixels 6 and 7 are blended with weight 128. The maximum keeps the first half
        // pixel from reaching before pixel 0.
        const double centre = std::max(0.0, position - 0.5);
        const int first = std::min(static_cast<int>(centre), imageLength - 1);
        // At the far edge the last pixel is blended with itself instead of reading past the row.
        const int second = std::min(first + 1, imageLength - 1);
        const double fraction = centre - first;
        taps[static_cast<std::size_t>(v)] = {first, second, static_cast<std::uint32_t>(fraction * 256.0)};
    }
    return taps;
}

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    // Weights are parts of 256, so the shift divides the sum back down: 100 and 200 with weight
    // 128 give 38400 >> 8 = 150. Weight 0 returns a unchanged.
    return (a * (256 - weight) + b * weight) >> 8;
}

}  // namespace

void PaintPreviewArea(const PreviewModel& model, std::uint32_t* pixels, int strideInPixels, int width,
                      int height) {
    const Colour background = model.Background();
    const std::uint32_t backgroundPixel = (std::uint32_t{RedOf(background)} << 16) |
                                          (std::uint32_t{GreenOf(background)} << 8) | BlueOf(background);
    const RasterImage& image = model.Image();
    const double scale = model.Zoom() / 100.0;
    std::vector<Tap> columns;
    std::vector<Tap> rows;
    // Both vectors stay empty for an empty image or a zero scale, which also avoids dividing by
    // zero in AxisTaps; the row loop then paints background throughout.
    if (!image.Empty() && scale > 0) {
        const PointD origin = model.ImageOrigin();
        columns = AxisTaps(width, origin.X, scale, image.Width());
        rows = AxisTaps(height, origin.Y, scale, image.Height());
    }
    for (int y = 0; y < height; ++y) {
        // The stride can be larger than the width, so rows are located by it. The cast widens the
        // product before multiplying.
        std::uint32_t* out = pixels + static_cast<std::ptrdiff_t>(y) * strideInPixels;
        const Tap row = rows.empty() ? Tap{} : rows[static_cast<std::size_t>(y)];
        if (row.First < 0) {
            std::fill(out, out + width, backgroundPixel);
            continue;
        }
        const std::uint8_t* top = image.Row(row.First);
        const std::uint8_t* bottom = image.Row(row.Second);
        for (int x = 0; x < width; ++x) {
            const Tap& column = columns[static_cast<std::size_t>(x)];
            if (column.First < 0) {
                out[x] = backgroundPixel;
                continue;
            }
            const std::size_t left = static_cast<std::size_t>(column.First) * RasterImage::BytesPerPixel;
            const std::size_t right = static_cast<std::size_t>(column.Second) * RasterImage::BytesPerPixel;
            std::uint32_t pixel = 0;
            for (int channel = 0; channel < 3; ++channel) {
                // Blends sideways within the two source rows first; the column weight serves both,
                // and the row weight then mixes the two results.
                const std::uint32_t upper =
                    Blend(top[left + static_cast<std::size_t>(channel)],
                          top[right + static_cast<std::size_t>(channel)], column.Weight);
                const std::uint32_t lower =
                    Blend(bottom[left + static_cast<std::size_t>(channel)],
                          bottom[right + static_cast<std::size_t>(channel)], column.Weight);
                // Blue, green, red in the image; 0x00RRGGBB in the surface.
                pixel |= Blend(upper, lower, row.Weight) << (8 * channel);
            }
            out[x] = pixel;
        }
    }
}

}  // namespace quoralt
