/*
 * Moves the words, links, headings and anchors of a captured page onto the final picture.
 * PlacePageText first works out the kept area in picture pixels, then takes each item through the
 * same steps: scale, test against the area, subtract the area's corner, add the header height.
 * Nothing is shared between calls and the input text is left as it is, so a result depends on the
 * arguments alone.
 */
#include "output/PageTextPlacement.h"

#include <algorithm>

namespace quoralt {
namespace {

// Edges rather than a size, in picture pixels. Left and Top belong to the area, Right and Bottom
// lie just past it.
struct Area {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

TextBox Scaled(const TextBox& box, double scale) {
    return TextBox{box.Left * scale, box.Top * scale, box.Width * scale, box.Height * scale};
}

// The box cut to the area, moved to the area's origin and down by shift; nullopt when
// nothing of it is left.
std::optional<TextBox> CutTo(const TextBox& box, const Area& area, double shift) {
    const double left = std::max(box.Left, area.Left);
    const double top = std::max(box.Top, area.Top);
    const double right = std::min(box.Left + box.Width, area.Right);
    const double bottom = std::min(box.Top + box.Height, area.Bottom);
    // Boxes that only touch the area's edge count as outside, so no box of zero width or height
    // comes out.
    if (right <= left || bottom <= top) {
        return std::nullopt;
    }
    // With an area starting at 30 and a box from 20 to 60, left is 30 and the result starts at 0
    // with width 30.
    return TextBox{left - area.Left, top - area.Top + shift, right - left, bottom - top};
}

// The half-open test gives a word on the border of two adjoining areas to exactly one of them.
bool MiddleInside(const TextBox& box, const Area& area) {
    const double x = box.Left + box.Width / 2;
    const double y = box.Top + box.Height / 2;
    return x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
}

bool RowInside(double row, const Area& area) { return row >= area.Top && row < area.Bottom; }

// Clamps the kept part to the picture. A kept part wholly outside it gives an area with no inside,
// and then no item of the page passes the tests.
Area KeptArea(const TextPlacement& placement) {
    Area area{0, 0, static_cast<double>(placement.PictureWidth),
              static_cast<double>(placement.PictureHeight)};
    if (placement.Kept) {
        const PixelRect& kept = *placement.Kept;
        area = Area{std::max(area.Left, double(kept.X1)), std::max(area.Top, double(kept.Y1)),
                    std::min(area.Right, double(kept.X2)), std::min(area.Bottom, double(kept.Y2))};
    }
    return area;
}

}  // namespace

PageText PlacePageText(const PageText& text, const TextPlacement& placement) {
    const Area area = KeptArea(placement);
    const double shift = placement.HeaderHeight;
    PageText placed;
    placed.Title = text.Title;
    // Header words are already in final pixels, so they are neither scaled nor shifted.
    placed.Words = placement.HeaderWords;
    for (const PageWord& word : text.Words) {
        const TextBox box = Scaled(word.Box, placement.Scale);
        if (!MiddleInside(box, area)) {
            continue;
        }
        if (const std::optional<TextBox> cut = CutTo(box, area, shift)) {
            placed.Words.push_back(PageWord{word.Text, *cut, word.RightToLeft});
        }
    }
    for (const PageLink& link : text.Links) {
        PageLink kept;
        kept.Uri = link.Uri;
        // Links with a target row point into the page itself. The row moves with the picture, and
        // the link goes when its target was cut away, even if its boxes remain.
        if (link.TargetRow) {
            const double row = *link.TargetRow * placement.Scale;
            if (!RowInside(row, area)) {
                continue;  // its place is not on the picture
            }
            kept.TargetRow = row - area.Top + shift;
        }
        for (const TextBox& box : link.Boxes) {
            if (const std::optional<TextBox> cut = CutTo(Scaled(box, placement.Scale), area, shift)) {
                kept.Boxes.push_back(*cut);
            }
        }
        // A link may have several boxes, and one surviving box is enough to keep it.
        if (!kept.Boxes.empty()) {
            placed.Links.push_back(std::move(kept));
        }
    }
    for (const PageHeading& heading : text.Headings) {
        const double row = heading.Row * placement.Scale;
        if (RowInside(row, area)) {
            placed.Headings.push_back(PageHeading{heading.Level, heading.Text, row - area.Top + shift});
        }
    }
    for (const PageAnchor& anchor : text.Anchors) {
        const double row = anchor.Row * placement.Scale;
        if (RowInside(row, area)) {
            placed.Anchors.push_back(PageAnchor{anchor.Name, row - area.Top + shift});
        }
    }
    return placed;
}

}  // namespace quoralt
