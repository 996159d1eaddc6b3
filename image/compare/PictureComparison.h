#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/PixelRect.h"
#include "image/RasterImage.h"

namespace quoralt {

// How two captures are told apart.
struct ComparisonOptions {
    // 0 to 1: how far a colour may move before the pixel counts as changed. 0.1 lets
    // through what the eye does not see; 0 counts every difference.
    double Threshold = 0.1;
    // Rectangles (picture pixels) that count as unchanged in both pictures: what
    // changes every time, such as a clock or an ad slot.
    std::vector<PixelRect> Masks;
};

// What differs between an earlier and a later capture of a page. The area compared is
// the larger width by the larger height; where only one picture has pixels (a page
// that grew or shrank) every pixel counts as changed.
struct PictureComparison {
    enum Mark : std::uint8_t { Same = 0, Changed = 1, AntiAliased = 2 };

    int Width = 0;
    int Height = 0;
    std::size_t ChangedPixels = 0;
    // Edge pixels of text and shapes that moved by less than a pixel: told apart, not counted.
    std::size_t AntiAliasedPixels = 0;
    // Boxes around the changed pixels, each change near another sharing its box.
    std::vector<PixelRect> Regions;
    // One mark per pixel of the area, row by row; empty when nothing differs at all.
    std::vector<std::uint8_t> Marks;

    double ChangedFraction() const {
        const double area = static_cast<double>(Width) * Height;
        return area > 0 ? static_cast<double>(ChangedPixels) / area : 0.0;
    }
    Mark At(int x, int y) const {
        return Marks.empty()
                   ? Same
                   : static_cast<Mark>(Marks[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                                             static_cast<std::size_t>(x)]);
    }
};

// Compares the pixels by perceived colour: the squared distance in YIQ space, weighted
// as the eye weighs brightness and the two colour axes, against 35,215 x threshold²
// (the largest such distance, black to white, is 35,215). A pixel over it is still
// not counted when it is anti-aliasing in either picture: among its eight neighbours
// at most two have its exact colour, some are darker and some brighter, and the
// darkest or the brightest of them sits in flat colour (three or more neighbours of
// its own colour) in both pictures.
//
// The masks are painted grey into both pictures first, so neither they nor pixels
// beside them count.
PictureComparison ComparePictures(RasterImage& before, RasterImage& after, const ComparisonOptions& options);

// Fills each rectangle, clipped to the picture, with one grey.
void PaintMasks(RasterImage& picture, const std::vector<PixelRect>& masks);

}  // namespace quoralt
