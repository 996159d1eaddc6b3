/*
 * Copies and rescales raster images without smoothing. CopyRect clips a rectangle and moves it row
 * by row. StretchAnd hands it images of equal size and otherwise asks MapAxis, once per axis,
 * which source indices feed each destination index. It then folds the source rows of one
 * destination row into a buffer, and that buffer's columns into pixels.
 */
#include "capture/BitmapCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quoralt {

void CopyRect(const RasterImage& source, int sourceX, int sourceY, int width, int height, RasterImage& dest,
              int destX, int destY) {
    // Clip against the left and top edges of both images, then the right and bottom.
    const int shiftX = std::max({0, -sourceX, -destX});
    // Both origins move by the same amount, so pixels stay paired: sourceX -3 with destX 2 becomes
    // 0 and 5, and the width loses 3.
    const int shiftY = std::max({0, -sourceY, -destY});
    sourceX += shiftX;
    destX += shiftX;
    width -= shiftX;
    sourceY += shiftY;
    destY += shiftY;
    height -= shiftY;
    width = std::min({width, source.Width() - sourceX, dest.Width() - destX});
    height = std::min({height, source.Height() - sourceY, dest.Height() - destY});
    // A rectangle wholly outside either image ends up zero or negative here, and a negative width
    // would turn into a huge byte count below.
    if (width <= 0 || height <= 0) {
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * RasterImage::BytesPerPixel;
    for (int row = 0; row < height; ++row) {
        std::memcpy(dest.Pixel(destX, destY + row), source.Pixel(sourceX, sourceY + row), bytes);
    }
}

namespace {

struct Span {
    int First;
    int End;  // one past the last
};

// For each destination index, the source indices that land on it.
std::vector<Span> MapAxis(int sourceSize, int destSize) {
    std::vector<Span> spans(static_cast<std::size_t>(destSize));
    // 64 bits, because an index times a size can exceed int on large images.
    const auto s = static_cast<std::int64_t>(sourceSize);
    const auto d = static_cast<std::int64_t>(destSize);
    for (std::int64_t i = 0; i < d; ++i) {
        Span& span = spans[static_cast<std::size_t>(i)];
        if (destSize <= sourceSize) {
            // Source index k lands on floor(k * d / s); collect every k that lands on i.
            span.First = static_cast<int>((i * s + d - 1) / d);
            // Both bounds round up, so each span ends where the next begins: 5 onto 2 gives
            // indices 0 to 2 and 3 to 4. As destSize is at most sourceSize, no span is empty, and
            // StretchAnd can read rowSpan.First unchecked.
            span.End = static_cast<int>(((i + 1) * s + d - 1) / d);
        } else {
            // Enlarging 2 onto 5 takes the source indices 0, 0, 0, 1, 1.
            span.First = static_cast<int>(i * s / d);
            span.End = span.First + 1;
        }
    }
    return spans;
}

}  // namespace

void StretchAnd(const RasterImage& source, RasterImage& dest) {
    if (dest.Empty()) {
        return;
    }
    if (source.Empty()) {
        dest.Fill(255, 255, 255);
        return;
    }
    if (source.Width() == dest.Width() && source.Height() == dest.Height()) {
        CopyRect(source, 0, 0, source.Width(), source.Height(), dest, 0, 0);
        return;
    }
    const std::vector<Span> columns = MapAxis(source.Width(), dest.Width());
    const std::vector<Span> rows = MapAxis(source.Height(), dest.Height());
    std::vector<std::uint8_t> combined(source.RowBytes());
    for (int y = 0; y < dest.Height(); ++y) {
        const Span& rowSpan = rows[static_cast<std::size_t>(y)];
        std::memcpy(combined.data(), source.Row(rowSpan.First), combined.size());
        for (int sy = rowSpan.First + 1; sy < rowSpan.End; ++sy) {
            const std::uint8_t* row = source.Row(sy);
            for (std::size_t i = 0; i < combined.size(); ++i) {
                combined[i] &= row[i];
            }
        }
        std::uint8_t* out = dest.Row(y);
        for (int x = 0; x < dest.Width(); ++x) {
            const Span& columnSpan = columns[static_cast<std::size_t>(x)];
            // All bits set is the neutral start for AND: a single source pixel comes through
            // unchanged, while red and blue together give black.
            std::uint8_t pixel[3] = {0xff, 0xff, 0xff};
            for (int sx = columnSpan.First; sx < columnSpan.End; ++sx) {
                const std::uint8_t* p = combined.data() + static_cast<std::size_t>(sx) * 3;
                pixel[0] &= p[0];
                pixel[1] &= p[1];
                pixel[2] &= p[2];
            }
            std::memcpy(out + static_cast<std::size_t>(x) * 3, pixel, 3);
        }
    }
}

}  // namespace quoralt
