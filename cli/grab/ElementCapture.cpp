/*
 * Finds the box of one page element and cuts that part out of a captured page. ElementBox works in
 * CSS pixels; both CutOut overloads scale its box to device pixels and clip it, so picture and
 * coverage stay the same size.
 */
#include "cli/grab/ElementCapture.h"

#include "base/Error.h"
#include "capture/BitmapCopy.h"
#include "capture/PageWaits.h"

namespace quoralt {

PixelRect ElementBox(WebBrowser& browser, ElementPicker& picker, const std::string& selector, int inset,
                     std::chrono::milliseconds limit) {
    // The wait comes first, as the element may appear late; limit bounds this wait.
    if (!WaitForMatch(browser, selector, limit) || !picker.ChooseFirstMatch(selector)) {
        throw Error("no element matches " + selector, ErrorKind::WrongState);
    }
    const PixelRect box = picker.ChosenBox();
    return PixelRect{box.X1 - inset, box.Y1 - inset, box.X2 + inset, box.Y2 + inset};
}

namespace {

PixelRect Scaled(const PixelRect& box, int scale) {
    return PixelRect{box.X1 * scale, box.Y1 * scale, box.X2 * scale, box.Y2 * scale};
}

}  // namespace

AlphaPlane CutOut(const AlphaPlane& alpha, const PixelRect& box, int scale) {
    return alpha.Empty() ? alpha : CroppedAlpha(alpha, Scaled(box, scale));
}

RasterImage CutOut(const RasterImage& page, const PixelRect& box, int scale) {
    const PixelRect scaled = Scaled(box, scale);
    const std::optional<PixelRect> part = ClipToPicture(scaled, page.Width(), page.Height());
    if (!part) {
        throw Error("The element has no area on the page", ErrorKind::WrongState);
    }
    // Sized after clipping: columns -5 to 20 at scale 2 are -10 to 40, and the cut is 40 wide.
    RasterImage cut(part->X2 - part->X1, part->Y2 - part->Y1);
    CopyRect(page, part->X1, part->Y1, cut.Width(), cut.Height(), cut, 0, 0);
    return cut;
}

}  // namespace quoralt
