/*
 * Compares two captures pixel by pixel and records a mark for each pixel that differs, with counts
 * and the boxes around the changes. ComparePictures first evens out the masked areas, then tests
 * the common part by colour distance, with a second look for anti-aliasing, and then marks what
 * lies outside the common part. ChangedRegions runs last, on the finished marks. The masks alter
 * the earlier picture, so a caller that needs it intact must copy it beforehand.
 */
#include "image/compare/PictureComparison.h"

#include <algorithm>
#include <cstring>

#include "image/compare/ChangedRegions.h"

namespace quoralt {
namespace {

// The largest weighted YIQ distance, between black and white.
constexpr double LargestDelta = 35215.0;

struct Yiq {
    double Y, I, Q;
};

// Bytes are blue, green, red.
inline Yiq ToYiq(const std::uint8_t* p) {
    const double b = p[0], g = p[1], r = p[2];
    return {r * 0.29889531 + g * 0.58662247 + b * 0.11448223,
            r * 0.59597799 - g * 0.27417610 - b * 0.32180189,
            r * 0.21147017 - g * 0.52261711 + b * 0.31114694};
}

inline double Brightness(const std::uint8_t* p) {
    return p[2] * 0.29889531 + p[1] * 0.58662247 + p[0] * 0.11448223;
}

// The distance stays squared, with no root taken, which is why ComparePictures squares the
// threshold for its limit.
inline double ColourDelta(const std::uint8_t* a, const std::uint8_t* b) {
    const Yiq x = ToYiq(a);
    const Yiq y = ToYiq(b);
    const double dy = x.Y - y.Y, di = x.I - y.I, dq = x.Q - y.Q;
    return 0.5053 * dy * dy + 0.299 * di * di + 0.1957 * dq * dq;
}

inline bool SameColour(const std::uint8_t* a, const std::uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// The pictures' common part, where the neighbour tests look.
struct Common {
    const RasterImage& A;
    const RasterImage& B;
    int Width;
    int Height;
};

// Whether the pixel lies in flat colour: three or more of its neighbours (a picture's
// edge counting as one) have its exact colour.
bool InFlatColour(const RasterImage& image, int x, int y, int width, int height) {
    const int x0 = std::max(x - 1, 0), x2 = std::min(x + 1, width - 1);
    const int y0 = std::max(y - 1, 0), y2 = std::min(y + 1, height - 1);
    // On an edge one of the ranges above is cut short. That counts as one equal neighbour, in a
    // corner too, so two real ones are then enough.
    int same = (x == x0 || x == x2 || y == y0 || y == y2) ? 1 : 0;
    const std::uint8_t* centre = image.Pixel(x, y);
    for (int ny = y0; ny <= y2; ++ny) {
        for (int nx = x0; nx <= x2; ++nx) {
            if ((nx != x || ny != y) && SameColour(centre, image.Pixel(nx, ny)) && ++same > 2) {
                return true;
            }
        }
    }
    return false;
}

// Whether the pixel of `image` is anti-aliasing: see ComparePictures.
bool AntiAliased(const RasterImage& image, const RasterImage& other, int x, int y, int width, int height) {
    const int x0 = std::max(x - 1, 0), x2 = std::min(x + 1, width - 1);
    const int y0 = std::max(y - 1, 0), y2 = std::min(y + 1, height - 1);
    int same = (x == x0 || x == x2 || y == y0 || y == y2) ? 1 : 0;
    // 0 stands for no neighbour found yet on that side of the centre's brightness.
    double darkest = 0, brightest = 0;
    int darkX = 0, darkY = 0, brightX = 0, brightY = 0;
    const std::uint8_t* centre = image.Pixel(x, y);
    const double centreBrightness = Brightness(centre);
    for (int ny = y0; ny <= y2; ++ny) {
        for (int nx = x0; nx <= x2; ++nx) {
            if (nx == x && ny == y) {
                continue;
            }
            const std::uint8_t* neighbour = image.Pixel(nx, ny);
            if (SameColour(centre, neighbour)) {
                // With three equal neighbours the pixel is part of a flat area, not a blend
                // between two colours.
                if (++same > 2) {
                    return false;
                }
                continue;
            }
            // Negative where the neighbour is the brighter one, so darkX and darkY end at the
            // brightest neighbour, brightX and brightY at the darkest. The tests below treat the
            // two alike; code that tells them apart has to mind the sign. A neighbour of another
            // colour but equal brightness sets neither.
            const double delta = centreBrightness - Brightness(neighbour);
            if (delta < darkest) {
                darkest = delta;
                darkX = nx;
                darkY = ny;
            } else if (delta > brightest) {
                brightest = delta;
                brightX = nx;
                brightY = ny;
            }
        }
    }
    // A blend lies between its surroundings, so a pixel that is itself the brightest or the
    // darkest is not one.
    if (darkest == 0 || brightest == 0) {
        return false;
    }
    // The same spot must be flat in the other picture too: the area beside the edge is then there
    // in both, and only the edge differs.
    return (InFlatColour(image, darkX, darkY, width, height) &&
            InFlatColour(other, darkX, darkY, width, height)) ||
           (InFlatColour(image, brightX, brightY, width, height) &&
            InFlatColour(other, brightX, brightY, width, height));
}

bool InMask(const std::vector<PixelRect>& masks, int x, int y) {
    return std::any_of(masks.begin(), masks.end(),
                       [&](const PixelRect& m) { return x >= m.X1 && x < m.X2 && y >= m.Y1 && y < m.Y2; });
}

}  // namespace

PictureComparison ComparePictures(RasterImage& before, const RasterImage& after,
                                  const ComparisonOptions& options) {
    for (const PixelRect& mask : options.Masks) {
        const int width = std::min(before.Width(), after.Width());
        const int height = std::min(before.Height(), after.Height());
        // A mask is cut to the common part: with a common width of 800, columns 700 to 900 become
        // 700 to 800. InMask deals with the rest further down.
        const int x1 = std::clamp(mask.X1, 0, width), x2 = std::clamp(mask.X2, 0, width);
        const int y1 = std::clamp(mask.Y1, 0, height), y2 = std::clamp(mask.Y2, 0, height);
        // Without x1 < x2, a mask with its sides swapped would turn x2 - x1 into a huge byte
        // count.
        for (int y = y1; y < y2 && x1 < x2; ++y) {
            std::memcpy(before.Pixel(x1, y), after.Pixel(x1, y),
                        static_cast<std::size_t>(x2 - x1) * RasterImage::BytesPerPixel);
        }
    }
    PictureComparison result;
    result.Width = std::max(before.Width(), after.Width());
    result.Height = std::max(before.Height(), after.Height());
    const int commonWidth = std::min(before.Width(), after.Width());
    const int commonHeight = std::min(before.Height(), after.Height());
    // At 0.1 the limit is 352.15. Two greys 26 levels apart differ by 0.5053 * 676 = 341.6 and
    // pass as equal; 27 apart give 368.4 and go on to the anti-aliasing test.
    const double limit = LargestDelta * options.Threshold * options.Threshold;
    // Rows are allocated at their first mark, so equal pictures leave Marks empty. The counters
    // rise with each call, so a pixel must be marked at most once; the two loops below keep to
    // this by covering separate areas.
    const auto mark = [&](int x, int y, PictureComparison::Mark kind) {
        if (result.Marks.empty()) {
            result.Marks.resize(static_cast<std::size_t>(result.Height));
        }
        std::vector<std::uint8_t>& row = result.Marks[static_cast<std::size_t>(y)];
        if (row.empty()) {
            row.assign(static_cast<std::size_t>(result.Width), PictureComparison::Same);
        }
        row[static_cast<std::size_t>(x)] = kind;
        if (kind == PictureComparison::Changed) {
            ++result.ChangedPixels;
        } else {
            ++result.AntiAliasedPixels;
        }
    };
    // Counts pixel bytes only, so that padding at the end of a row cannot make equal rows look
    // different.
    const std::size_t commonBytes = static_cast<std::size_t>(commonWidth) * RasterImage::BytesPerPixel;
    for (int y = 0; y < commonHeight; ++y) {
        const std::uint8_t* a = before.Row(y);
        const std::uint8_t* b = after.Row(y);
        // Most rows of two captures of one page are equal.
        if (std::memcmp(a, b, commonBytes) == 0) {
            continue;
        }
        for (int x = 0; x < commonWidth; ++x) {
            const std::uint8_t* pa = a + static_cast<std::size_t>(x) * RasterImage::BytesPerPixel;
            const std::uint8_t* pb = b + static_cast<std::size_t>(x) * RasterImage::BytesPerPixel;
            if (SameColour(pa, pb) || ColourDelta(pa, pb) <= limit) {
                continue;
            }
            // Tried both ways round, as the blended pixel may be in just one of the pictures, with
            // plain colour in the other.
            const bool edge = AntiAliased(before, after, x, y, commonWidth, commonHeight) ||
                              AntiAliased(after, before, x, y, commonWidth, commonHeight);
            mark(x, y, edge ? PictureComparison::AntiAliased : PictureComparison::Changed);
        }
    }
    // What only one picture has.
    for (int y = 0; y < result.Height; ++y) {
        // Beside the common part a row starts at commonWidth, below it at 0. When 800 x 600 grows
        // to 800 x 900, rows 600 to 899 add 240,000 changed pixels if no mask covers them.
        const int from = y < commonHeight ? commonWidth : 0;
        for (int x = from; x < result.Width; ++x) {
            if (!InMask(options.Masks, x, y)) {
                mark(x, y, PictureComparison::Changed);
            }
        }
    }
    result.Regions = ChangedRegions(result);
    return result;
}

}  // namespace quoralt
