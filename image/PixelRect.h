#pragma once

namespace quoralt {

// A rectangle in image pixels: first corner (X1, Y1), second corner (X2, Y2), the
// second one past the last column and row. Selections, stored selections and crops
// all use it; where corners may come in any order, the function taking it says so.
struct PixelRect {
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    bool operator==(const PixelRect&) const = default;
};

}  // namespace quoralt
