#pragma once

#include <vector>

#include "image/ImageIoParams.h"
#include "image/RasterImage.h"
#include "image/RowSource.h"
#include "image/compare/PictureComparison.h"

namespace quoralt {

// The picture of a comparison, the size of its area: the later capture faded to pale
// grey, changed pixels red, anti-aliasing that moved yellow, and each changed region
// outlined in blue just outside its box. Where only the earlier capture had pixels,
// the picture is red. It has few colours: each row comes as one palette index a pixel
// (so a writer stores a third of the bytes), one row at a time (so no copy of a long
// page is made). after and comparison must outlive it.
class DiffIndexRows : public RowSource {
public:
    DiffIndexRows(const RasterImage& after, const PictureComparison& comparison);
    int Width() const override { return comparison_.Width; }
    int Height() const override { return comparison_.Height; }
    const std::uint8_t* NextRow() override;

    // The colours the indexes stand for.
    static const std::vector<Colour>& Palette();

private:
    const RasterImage& after_;
    const PictureComparison& comparison_;
    int next_ = 0;
    std::vector<std::uint8_t> row_;
};

// The same picture whole, in colour.
RasterImage DiffPicture(const RasterImage& after, const PictureComparison& comparison);

}  // namespace quoralt
