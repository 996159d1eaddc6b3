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
    // One mark per pixel of each row of the area, Width bytes; a row where nothing
    // differs is empty (most rows of two captures of a page).
    std::vector<std::vector<std::uint8_t>> Marks;

    double ChangedFraction() const {
        const double area = static_cast<double>(Width) * Height;
        return area > 0 ? static_cast<double>(ChangedPixels) / area : 0.0;
    }
    // The marks of row y, or null when nothing differs in it.
    const std::uint8_t* MarksOfRow(int y) const {
        const auto row = static_cast<std::size_t>(y);
        return row < Marks.size() && !Marks[row].empty() ? Marks[row].data() : nullptr;
    }
    Mark At(int x, int y) const {
        const std::uint8_t* marks = MarksOfRow(y);
        return marks == nullptr ? Same : static_cast<Mark>(marks[x]);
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
// The masked pixels of the later picture are first copied into the earlier one, so
// both show the same there: neither they nor pixels beside them count, and the later
// picture stays as it is (it may be the capture about to be saved).
PictureComparison ComparePictures(RasterImage& before, const RasterImage& after,
                                  const ComparisonOptions& options);

}  // namespace quoralt
