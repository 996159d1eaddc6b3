#pragma once

namespace quoralt {

// A rectangle in screen pixels.
struct ScreenRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

struct ScreenPoint {
    int X = 0;
    int Y = 0;
};

// Where the preview window goes: its top-left corner at the picker's
// bottom-right corner; past the screen's right edge it moves so that its right
// edge meets the picker's left edge, past the bottom edge so that its bottom
// edge meets the picker's top edge.
ScreenPoint PlacePreviewWindow(const ScreenRect& picker, int windowWidth, int windowHeight, int screenWidth,
                               int screenHeight);

// Where the open list goes: below the picker, or above it when it would pass
// the screen's bottom edge and there is more room above.
ScreenPoint PlaceListWindow(const ScreenRect& picker, int listHeight, int screenHeight);

}  // namespace quoralt
