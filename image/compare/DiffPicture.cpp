#include "image/compare/DiffPicture.h"

#include <algorithm>

namespace quoralt {
namespace {

// How much of the later capture shows through its white veil.
constexpr double Shown = 0.25;
constexpr int OutlineWidth = 2;

void Paint(RasterImage& picture, int x, int y, const std::uint8_t (&bgr)[3]) {
    std::uint8_t* p = picture.Pixel(x, y);
    p[0] = bgr[0];
    p[1] = bgr[1];
    p[2] = bgr[2];
}

}  // namespace

RasterImage DiffPicture(const RasterImage& after, const PictureComparison& comparison) {
    static constexpr std::uint8_t Red[3] = {0, 0, 255};
    static constexpr std::uint8_t Yellow[3] = {0, 210, 255};
    static constexpr std::uint8_t Blue[3] = {255, 90, 0};
    RasterImage picture(comparison.Width, comparison.Height);
    picture.Fill(255, 255, 255);
    // A grey of the pixel's brightness, mostly white.
    std::uint8_t veil[256];
    for (int level = 0; level < 256; ++level) {
        veil[level] = static_cast<std::uint8_t>(255 - (255 - level) * Shown + 0.5);
    }
    for (int y = 0; y < comparison.Height; ++y) {
        for (int x = 0; x < comparison.Width; ++x) {
            const PictureComparison::Mark mark = comparison.At(x, y);
            if (mark == PictureComparison::Changed) {
                Paint(picture, x, y, Red);
            } else if (mark == PictureComparison::AntiAliased) {
                Paint(picture, x, y, Yellow);
            } else if (x < after.Width() && y < after.Height()) {
                const std::uint8_t* p = after.Pixel(x, y);
                const auto grey = veil[(p[2] * 77 + p[1] * 150 + p[0] * 29) >> 8];
                std::uint8_t* q = picture.Pixel(x, y);
                q[0] = q[1] = q[2] = grey;
            }
        }
    }
    for (const PixelRect& box : comparison.Regions) {
        for (int ring = 1; ring <= OutlineWidth; ++ring) {
            const int x1 = box.X1 - ring, y1 = box.Y1 - ring, x2 = box.X2 + ring - 1, y2 = box.Y2 + ring - 1;
            for (int x = std::max(x1, 0); x <= std::min(x2, picture.Width() - 1); ++x) {
                if (y1 >= 0) {
                    Paint(picture, x, y1, Blue);
                }
                if (y2 < picture.Height()) {
                    Paint(picture, x, y2, Blue);
                }
            }
            for (int y = std::max(y1, 0); y <= std::min(y2, picture.Height() - 1); ++y) {
                if (x1 >= 0) {
                    Paint(picture, x1, y, Blue);
                }
                if (x2 < picture.Width()) {
                    Paint(picture, x2, y, Blue);
                }
            }
        }
    }
    return picture;
}

}  // namespace quoralt
