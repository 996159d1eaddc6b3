/*
 * Places popups around a picker by plain arithmetic on screen pixels, trying the spot past its
 * lower edge first.
 */
#include "controls/fontpicker/PopupPlacement.h"

namespace quoralt {

ScreenPoint PlacePreviewWindow(const ScreenRect& picker, int windowWidth, int windowHeight, int screenWidth,
                               int screenHeight) {
    ScreenPoint place{picker.Left + picker.Width, picker.Top + picker.Height};
    if (place.X + windowWidth > screenWidth) place.X = picker.Left - windowWidth;
    if (place.Y + windowHeight > screenHeight) place.Y = picker.Top - windowHeight;
    return place;
}

ScreenPoint PlaceListWindow(const ScreenRect& picker, int listHeight, int screenHeight) {
    const int below = picker.Top + picker.Height;
    // With a picker at top 900, height 30, a 200-pixel list and a 1080-pixel screen, 930 + 200
    // overflows and 900 beats the 150 left below, so the list starts at 700.
    if (below + listHeight > screenHeight && picker.Top > screenHeight - below) {
        return {picker.Left, picker.Top - listHeight};
    }
    return {picker.Left, below};
}

}  // namespace quoralt
