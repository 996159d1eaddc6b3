#pragma once

#include <optional>

#include "image/ImageIoParams.h"
#include "image/PixelRect.h"
#include "image/RasterImage.h"

namespace quoralt {

struct PointD {
    double X = 0;
    double Y = 0;
};

// What the preview shows and how: the image, the zoom, the scroll position and
// the rectangle selection. No GTK here, so the maths is testable without a
// display; the widget only forwards sizes and mouse positions.
//
// View coordinates are pixels of the drawing area; image coordinates are
// pixels of the image. Selections are always kept in image pixels.
class PreviewModel {
public:
    static constexpr double MaxZoom = 3200.0;  // percent
    static constexpr double WheelStep = 1.25;  // zoom factor per wheel notch

    explicit PreviewModel(Colour background = RgbColour(0, 0, 0));

    const RasterImage& Image() const { return image_; }
    Colour Background() const { return background_; }

    // Makes the image one pixel of the background colour. The selection stays.
    void Clear();
    // Copies the bitmap into the preview. A selection that reaches beyond the
    // new image is cut to it; one that covers no pixel of it is removed, so
    // a selection never points outside the image it belongs to.
    void TakeBitmap(const RasterImage& bitmap);
    // The same, taking over a bitmap the caller no longer needs (no second
    // copy of a tall page in memory).
    void TakeBitmap(RasterImage&& bitmap);
    // Replaces the image by a new one (a crop, a header strip), keeping the
    // zoom mode; the selection is left to the caller.
    void SetImage(RasterImage image);

    // Size of the visible area in view pixels. In fit mode the zoom follows it.
    void SetViewSize(int width, int height);
    int ViewWidth() const { return viewWidth_; }
    int ViewHeight() const { return viewHeight_; }

    // Shows the whole image with its proportions kept and hides the scroll
    // bars; an image without pixels leaves everything as it is.
    void Fit();
    bool FitMode() const { return fitMode_; }
    double Zoom() const { return zoom_; }  // percent
    // Zooms by a factor, keeping the image point under the view point fixed,
    // and leaves fit mode (the scroll bars come back where needed).
    void ZoomAt(double factor, double viewX, double viewY);

    // The image at the current zoom, in view pixels.
    double ContentWidth() const;
    double ContentHeight() const;
    // Scroll offsets into the content; kept in 0 .. content - view.
    double ScrollX() const { return scrollX_; }
    double ScrollY() const { return scrollY_; }
    void ScrollTo(double x, double y);
    // Where the image's top-left corner lands in the view (centred when the
    // content is smaller than the view).
    PointD ImageOrigin() const;

    PointD ViewToImage(double viewX, double viewY) const;
    PointD ImageToView(double imageX, double imageY) const;

    // Selects a rectangle, replacing any selection: nothing happens when the
    // two corners share an x or a y; otherwise the corners are put in order,
    // the first is limited to 0 .. width - 1 and 0 .. height - 1, the second
    // to 0 .. width and 0 .. height.
    void Select(int x1, int y1, int x2, int y2);
    bool HasSelection() const { return selection_.has_value(); }
    // The current selection; all zero without one.
    PixelRect Selection() const { return selection_.value_or(PixelRect{}); }
    void RemoveSelection() { selection_.reset(); }

    // Rectangle selection with the mouse, in view coordinates. The rectangle
    // being dragged is shown instead of the selection until the button is let go.
    void BeginDrag(double viewX, double viewY);
    void DragTo(double viewX, double viewY);
    void EndDrag(double viewX, double viewY);
    bool Dragging() const { return dragStart_.has_value(); }
    std::optional<PixelRect> DragRectangle() const;

private:
    struct Edge {
        int X = 0;
        int Y = 0;
    };

    double Scale() const;
    double FitZoom() const;
    void ClampScroll();
    // The image pixel edge nearest to a view point, limited to the image.
    Edge ViewToImageEdge(double viewX, double viewY) const;

    RasterImage image_;
    Colour background_;
    std::optional<PixelRect> selection_;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    double zoom_ = 100.0;
    bool fitMode_ = false;
    double scrollX_ = 0;
    double scrollY_ = 0;
    std::optional<Edge> dragStart_;
    Edge dragEnd_;
};

}  // namespace quoralt
