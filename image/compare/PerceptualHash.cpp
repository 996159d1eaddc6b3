/*
 * Shrinks pictures by averaging, and builds on that both small gallery pictures and 64-bit hashes
 * for finding pictures that look alike. ShrinkArea serves MakeThumbnail with the top of a page and
 * PerceptualHash with the whole picture. Hashes are compared by the number of bits in which they
 * differ, and GroupSimilar uses that distance to sort them into groups in a single pass.
 */
#include "image/compare/PerceptualHash.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace quoralt {
namespace {

// The average of the source pixels each target pixel covers: a box filter, so a
// thin line still shows as a lighter stroke rather than vanishing.
RasterImage ShrinkArea(const RasterImage& source, int width, int height, int sourceHeight) {
    // Only the top sourceHeight rows are used, at full width. Callers pass a picture that has
    // pixels, target sizes above zero and a sourceHeight from 1 to the picture's height, which
    // keeps the divisions and the pixel reads in range.
    RasterImage target(width, height);
    for (int y = 0; y < height; ++y) {
        // Each band ends where the next begins, so in shrinking a source row counts once: 5 rows
        // into 2 gives rows 0 to 1 and 2 to 4. The product is taken in long long as it may not fit
        // an int.
        const int top = static_cast<int>(static_cast<long long>(y) * sourceHeight / height);
        const int bottom =
            std::max(top + 1, static_cast<int>(static_cast<long long>(y + 1) * sourceHeight / height));
        for (int x = 0; x < width; ++x) {
            const int left = static_cast<int>(static_cast<long long>(x) * source.Width() / width);
            // At least one column, even when the source is narrower than the target: 10 columns
            // into 32 would otherwise give x = 0 an empty span and a division by zero.
            const int right =
                std::max(left + 1, static_cast<int>(static_cast<long long>(x + 1) * source.Width() / width));
            std::array<unsigned long long, 3> sum{};
            for (int sy = top; sy < bottom; ++sy) {
                const std::uint8_t* p = source.Pixel(left, sy);
                for (int sx = left; sx < right; ++sx, p += RasterImage::BytesPerPixel) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            const auto count =
                static_cast<unsigned long long>(right - left) * static_cast<unsigned long long>(bottom - top);
            target.SetPixel(x, y, static_cast<std::uint8_t>(sum[0] / count),
                            static_cast<std::uint8_t>(sum[1] / count),
                            static_cast<std::uint8_t>(sum[2] / count));
        }
    }
    return target;
}

}  // namespace

RasterImage MakeThumbnail(const RasterImage& page, int maxWidth, int maxHeight) {
    if (page.Empty() || maxWidth <= 0 || maxHeight <= 0) {
        return RasterImage();
    }
    const int width = std::min(page.Width(), maxWidth);
    // The part of the page that fills maxWidth x maxHeight once shrunk.
    const long long wanted = static_cast<long long>(page.Width()) * maxHeight / maxWidth;
    // A 1200 x 5000 page into 300 x 200 wants 1200 * 200 / 300 = 800 rows, which shrink to 800 *
    // 300 / 1200 = 200. A page with fewer rows than wanted is used whole and gives a lower
    // picture; the 1 is for a wanted height that rounds down to 0.
    const int sourceHeight = static_cast<int>(std::clamp<long long>(wanted, 1, page.Height()));
    const int height =
        std::max(1, static_cast<int>(static_cast<long long>(sourceHeight) * width / page.Width()));
    return ShrinkArea(page, width, height, sourceHeight);
}

std::uint64_t PerceptualHash(const RasterImage& picture) {
    if (picture.Empty()) {
        return 0;
    }
    constexpr int Side = 32;
    constexpr int Kept = 8;
    // The proportions are dropped: wide or tall, a picture is fitted to the same square, so hashes
    // of different sizes can be compared.
    const RasterImage small = ShrinkArea(picture, Side, Side, picture.Height());
    std::array<std::array<double, Side>, Side> grey{};
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const std::uint8_t* p = small.Pixel(x, y);
            grey[y][x] = 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
        }
    }
    // The cosine transform's lowest frequencies, rows then columns.
    std::array<std::array<double, Side>, Side> cosines{};
    // Only the first 8 of the 32 rows are filled, as the sums below read no others.
    for (int u = 0; u < Kept; ++u) {
        for (int x = 0; x < Side; ++x) {
            cosines[u][x] = std::cos((2 * x + 1) * u * std::numbers::pi / (2 * Side));
        }
    }
    // Two passes of one dimension give the same sums as one over both, with 8 * 32 * 32 + 8 * 8 *
    // 32 = 10,240 products in place of 65,536. The first pass sums down each column, the second
    // along what that leaves.
    std::array<std::array<double, Side>, Kept> rows{};
    for (int u = 0; u < Kept; ++u) {
        for (int x = 0; x < Side; ++x) {
            double sum = 0;
            for (int y = 0; y < Side; ++y) {
                sum += grey[y][x] * cosines[u][y];
            }
            rows[u][x] = sum;
        }
    }
    std::array<double, Kept * Kept> low{};
    for (int u = 0; u < Kept; ++u) {
        for (int v = 0; v < Kept; ++v) {
            double sum = 0;
            for (int x = 0; x < Side; ++x) {
                sum += rows[u][x] * cosines[v][x];
            }
            low[u * Kept + v] = sum;
        }
    }
    // The median leaves out the average brightness (the first term), which says
    // nothing of the layout.
    std::array<double, Kept * Kept - 1> sorted{};
    std::copy(low.begin() + 1, low.end(), sorted.begin());
    // 63 terms have a true middle, at index 31; nth_element puts that one in place without a full
    // sort.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::uint64_t hash = 0;
    for (std::size_t i = 0; i < low.size(); ++i) {
        // Bit 0 belongs to the average brightness, which is left out of the median but still
        // compared with it. A term equal to the median gives 0.
        if (low[i] > median) {
            hash |= std::uint64_t{1} << i;
        }
    }
    return hash;
}

int HammingDistance(std::uint64_t a, std::uint64_t b) { return std::popcount(a ^ b); }

std::vector<std::size_t> GroupSimilar(const std::vector<std::uint64_t>& hashes, int maxDistance) {
    std::vector<std::size_t> groups(hashes.size());
    std::vector<std::uint64_t> leaders;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        // Only a group's first member is compared, so likeness does not chain: with a maxDistance
        // of 2, hashes 0, 3 and 15 get groups 0, 0 and 1, as 15 is four bits from 0 though only
        // two from 3.
        const auto near = std::find_if(leaders.begin(), leaders.end(), [&](std::uint64_t leader) {
            return HammingDistance(leader, hashes[i]) <= maxDistance;
        });
        // Without a match near is the end, and the difference is the new group's number. It must
        // be taken before push_back, which can invalidate near.
        groups[i] = static_cast<std::size_t>(near - leaders.begin());
        if (near == leaders.end()) {
            leaders.push_back(hashes[i]);
        }
    }
    return groups;
}

}  // namespace quoralt
