/*
 * Turns a comparison's per-pixel marks into a short list of boxes that do not overlap. Changed
 * pixels are first gathered into coarse cells, touching cells are joined through a union-find
 * forest held in parent, and each joined set becomes one box. Boxes that still overlap are then
 * merged, and the rest sorted. The marks, the area's size and ChangedPixels must be final before
 * the call; Regions is not read.
 */
#include "image/compare/ChangedRegions.h"

#include <algorithm>
#include <numeric>

#include "image/compare/PictureComparison.h"

namespace quoralt {
namespace {

// X2 and Y2 are exclusive, so boxes that only share an edge do not overlap: columns 0 to 10 and 10
// to 20 stay apart.
bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.X1 < b.X2 && b.X1 < a.X2 && a.Y1 < b.Y2 && b.Y1 < a.Y2;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.X1, b.X1), std::min(a.Y1, b.Y1), std::max(a.X2, b.X2), std::max(a.Y2, b.Y2)};
}

// Finds the representative of i's set. Each entry on the way is pointed at its grandparent, which
// shortens later walks and leaves the roots as they were.
std::size_t Root(std::vector<std::size_t>& parent, std::size_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

}  // namespace

std::vector<PixelRect> ChangedRegions(const PictureComparison& comparison) {
    if (comparison.ChangedPixels == 0) {
        return {};
    }
    // The picture in cells of RegionGap pixels; each changed cell keeps the tight box
    // of its changed pixels, and touching changed cells (diagonals too) join.
    const int columns = (comparison.Width + RegionGap - 1) / RegionGap;
    // Rounded up, so that a partial last row of cells counts: a height of 100 gives (100 + 15) /
    // 16 = 7.
    const int rows = (comparison.Height + RegionGap - 1) / RegionGap;
    const auto cellCount = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    std::vector<PixelRect> cells(cellCount);
    std::vector<bool> changed(cellCount, false);
    for (int y = 0; y < comparison.Height; ++y) {
        const std::uint8_t* row = comparison.MarksOfRow(y);
        for (int x = 0; row != nullptr && x < comparison.Width; ++x) {
            if (row[x] != PictureComparison::Changed) {
                continue;
            }
            // Pixels up to 16 apart fall in the same or neighbouring cells and so join; beyond
            // that it depends on the grid. x = 0 and x = 31 fall in cells 0 and 1, but x = 15 and
            // x = 32 in 0 and 2.
            const std::size_t cell =
                static_cast<std::size_t>(y / RegionGap) * static_cast<std::size_t>(columns) + x / RegionGap;
            const PixelRect pixel{x, y, x + 1, y + 1};
            cells[cell] = changed[cell] ? Union(cells[cell], pixel) : pixel;
            changed[cell] = true;
        }
    }
    std::vector<std::size_t> parent(cellCount);
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    for (int cy = 0; cy < rows; ++cy) {
        for (int cx = 0; cx < columns; ++cx) {
            const std::size_t here = static_cast<std::size_t>(cy) * columns + cx;
            if (!changed[here]) {
                continue;
            }
            // The neighbours already visited: left, and the three above.
            const int before[4][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
            for (const auto& step : before) {
                const int nx = cx + step[0], ny = cy + step[1];
                // ny cannot reach rows, as no step goes down; nx can pass the right edge on the
                // step up and right.
                if (nx < 0 || ny < 0 || nx >= columns) {
                    continue;
                }
                const std::size_t there = static_cast<std::size_t>(ny) * columns + nx;
                if (changed[there]) {
                    // Links root to root, not cell to cell, so that whole sets join.
                    parent[Root(parent, there)] = Root(parent, here);
                }
            }
        }
    }
    std::vector<PixelRect> boxes;
    // cellCount stands for a root with no box yet: there are at most cellCount boxes, so no index
    // reaches it.
    std::vector<std::size_t> boxOfRoot(cellCount, cellCount);
    for (std::size_t i = 0; i < cellCount; ++i) {
        if (!changed[i]) {
            continue;
        }
        const std::size_t root = Root(parent, i);
        if (boxOfRoot[root] == cellCount) {
            boxOfRoot[root] = boxes.size();
            boxes.push_back(cells[i]);
        } else {
            boxes[boxOfRoot[root]] = Union(boxes[boxOfRoot[root]], cells[i]);
        }
    }
    // Boxes of shapes that wind round each other overlap: one box each.
    for (bool merged = true; merged;) {
        // A box that grows at i can come to overlap one before i, which this pass has left behind,
        // so passes repeat until one merges nothing. Each merge removes a box, so the loop ends.
        merged = false;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size();) {
                if (Overlap(boxes[i], boxes[j])) {
                    boxes[i] = Union(boxes[i], boxes[j]);
                    boxes[j] = boxes.back();
                    boxes.pop_back();
                    merged = true;
                    j = i + 1;  // the grown box may reach ones passed already
                } else {
                    ++j;
                }
            }
        }
    }
    // Filling gaps from the end has disturbed the order. No two boxes left share a top left
    // corner, as they would overlap, so there are no ties.
    std::sort(boxes.begin(), boxes.end(), [](const PixelRect& a, const PixelRect& b) {
        return a.Y1 != b.Y1 ? a.Y1 < b.Y1 : a.X1 < b.X1;
    });
    return boxes;
}

}  // namespace quoralt
