/*
 * Holds the geometry of an image view: zoom in percent, scroll offsets, and a selection in image
 * pixels. When the image or the view size changes, the zoom is refitted if fit mode is on, and
 * then the scroll offsets are clamped, because their range depends on the zoom. Mouse positions
 * pass through ViewToImage, which undoes centring or scrolling and then the scale. A drag collects
 * two pixel edges, and its end hands them to Select.
 */
#include "controls/preview/PreviewModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quoralt {

namespace {

// Limits without std::clamp's precondition: an empty image gives hi < lo.
int Limit(int value, int lo, int hi) { return std::max(lo, std::min(value, hi)); }

}  // namespace

PreviewModel::PreviewModel(Colour background) : background_(background) {}

void PreviewModel::Clear() {
    RasterImage pixel(1, 1);
    pixel.SetPixel(0, 0, BlueOf(background_), GreenOf(background_), RedOf(background_));
    image_ = std::move(pixel);
    if (fitMode_) {
        Fit();
    }
    ClampScroll();
}

// Makes the copy here, so the cutting of the selection lives in the moving overload alone.
void PreviewModel::TakeBitmap(const RasterImage& bitmap) { TakeBitmap(RasterImage(bitmap)); }

void PreviewModel::TakeBitmap(RasterImage&& bitmap) {
    SetImage(std::move(bitmap));
    if (!selection_) {
        return;
    }
    // Select keeps the corners at 0 or more, so only the far edges need cutting. With a new image
    // 200 wide, a selection from 50 to 300 ends at 200, while one from 250 to 300 has X1 >= X2 and
    // is dropped.
    PixelRect cut = *selection_;
    cut.X2 = std::min(cut.X2, image_.Width());
    cut.Y2 = std::min(cut.Y2, image_.Height());
    if (cut.X1 >= cut.X2 || cut.Y1 >= cut.Y2) {
        selection_.reset();
    } else {
        selection_ = cut;
    }
}

void PreviewModel::SetImage(RasterImage image) {
    image_ = std::move(image);
    if (fitMode_) {
        Fit();
    }
    ClampScroll();
}

void PreviewModel::SetViewSize(int width, int height) {
    viewWidth_ = std::max(0, width);
    viewHeight_ = std::max(0, height);
    if (fitMode_) {
        Fit();
    }
    ClampScroll();
}

double PreviewModel::FitZoom() const {
    if (image_.Empty()) {
        return zoom_;
    }
    // The smaller ratio wins so that both sides fit: a 1000 x 3000 image in an 800 x 600 view
    // gives 80 and 20, hence 20 %.
    const double byWidth = 100.0 * viewWidth_ / image_.Width();
    const double byHeight = 100.0 * viewHeight_ / image_.Height();
    return std::min(byWidth, byHeight);
}

void PreviewModel::Fit() {
    if (image_.Empty()) {
        return;
    }
    fitMode_ = true;
    // Before the view has a size there is nothing to fit into; the zoom
    // follows as soon as the size is known.
    if (viewWidth_ > 0 && viewHeight_ > 0) {
        zoom_ = FitZoom();
    }
    scrollX_ = 0;
    scrollY_ = 0;
}

void PreviewModel::ZoomAt(double factor, double viewX, double viewY) {
    // Written as a negation so that a NaN factor is turned away too.
    if (image_.Empty() || !(factor > 0)) {
        return;
    }
    // Must be taken before zoom_ changes, since ViewToImage uses the current zoom and scroll
    // position.
    const PointD anchor = ViewToImage(viewX, viewY);
    // Zooming out stops where the whole image shows (or at 100 % for a small one).
    const double fit = viewWidth_ > 0 && viewHeight_ > 0 ? FitZoom() : zoom_;
    // At most 100, which also keeps the lower bound of the clamp below MaxZoom. A page that fits
    // at 20 % can shrink to 20 %; an icon that would fit at 400 % can still go down to 100 %.
    const double lowest = std::min(fit, 100.0);
    zoom_ = std::clamp(zoom_ * factor, lowest, MaxZoom);
    fitMode_ = false;
    // Solves for the offset that puts the anchor back under the pointer: image x 100 at 200 %
    // under view x 50 needs 200 - 50 = 150. ClampScroll may then shift it near the image's
    // borders.
    scrollX_ = anchor.X * Scale() - viewX;
    scrollY_ = anchor.Y * Scale() - viewY;
    ClampScroll();
}

double PreviewModel::Scale() const { return zoom_ / 100.0; }

double PreviewModel::ContentWidth() const { return image_.Width() * Scale(); }

double PreviewModel::ContentHeight() const { return image_.Height() * Scale(); }

void PreviewModel::ScrollTo(double x, double y) {
    scrollX_ = x;
    scrollY_ = y;
    ClampScroll();
}

void PreviewModel::ClampScroll() {
    // The inner maximum keeps the upper bound from going negative, which std::clamp does not
    // allow; content smaller than the view gets offset 0.
    scrollX_ = std::clamp(scrollX_, 0.0, std::max(0.0, ContentWidth() - viewWidth_));
    scrollY_ = std::clamp(scrollY_, 0.0, std::max(0.0, ContentHeight() - viewHeight_));
}

PointD PreviewModel::ImageOrigin() const {
    PointD origin;
    const double contentWidth = ContentWidth();
    const double contentHeight = ContentHeight();
    origin.X = contentWidth < viewWidth_ ? (viewWidth_ - contentWidth) / 2 : -scrollX_;
    origin.Y = contentHeight < viewHeight_ ? (viewHeight_ - contentHeight) / 2 : -scrollY_;
    return origin;
}

PointD PreviewModel::ViewToImage(double viewX, double viewY) const {
    const PointD origin = ImageOrigin();
    // A scale of zero is replaced by 1 to keep the division finite.
    const double scale = Scale() > 0 ? Scale() : 1.0;
    return {(viewX - origin.X) / scale, (viewY - origin.Y) / scale};
}

PointD PreviewModel::ImageToView(double imageX, double imageY) const {
    const PointD origin = ImageOrigin();
    return {origin.X + imageX * Scale(), origin.Y + imageY * Scale()};
}

void PreviewModel::Select(int x1, int y1, int x2, int y2) {
    if (x1 == x2 || y1 == y2) {
        return;
    }
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    const int width = image_.Width();
    const int height = image_.Height();
    // The first corner stops one short of the size, so a rectangle wholly past the right edge
    // still keeps the last column: x from 120 to 150 on a 100-pixel image becomes 99 to 100.
    selection_ = PixelRect{Limit(x1, 0, width - 1), Limit(y1, 0, height - 1), Limit(x2, 0, width),
                           Limit(y2, 0, height)};
}

PreviewModel::Edge PreviewModel::ViewToImageEdge(double viewX, double viewY) const {
    const PointD point = ViewToImage(viewX, viewY);
    // Clamps before rounding, so the cast to int stays in range. Edges run from 0 to the size
    // inclusive, which lets a drag take in the last pixel; 10.4 goes to edge 10 and 10.6 to edge
    // 11.
    const auto nearest = [](double value, int limit) {
        const double rounded = std::round(std::clamp(value, 0.0, static_cast<double>(limit)));
        return static_cast<int>(rounded);
    };
    return {nearest(point.X, image_.Width()), nearest(point.Y, image_.Height())};
}

void PreviewModel::BeginDrag(double viewX, double viewY) {
    if (image_.Empty()) {
        return;
    }
    dragStart_ = ViewToImageEdge(viewX, viewY);
    dragEnd_ = *dragStart_;
}

void PreviewModel::DragTo(double viewX, double viewY) {
    if (dragStart_) {
        dragEnd_ = ViewToImageEdge(viewX, viewY);
    }
}

void PreviewModel::EndDrag(double viewX, double viewY) {
    if (!dragStart_) {
        return;
    }
    dragEnd_ = ViewToImageEdge(viewX, viewY);
    const Edge start = *dragStart_;
    dragStart_.reset();
    // After a click without movement both corners coincide, Select returns early and the earlier
    // selection stays.
    Select(start.X, start.Y, dragEnd_.X, dragEnd_.Y);
}

std::optional<PixelRect> PreviewModel::DragRectangle() const {
    if (!dragStart_) {
        return std::nullopt;
    }
    return PixelRect{std::min(dragStart_->X, dragEnd_.X), std::min(dragStart_->Y, dragEnd_.Y),
                     std::max(dragStart_->X, dragEnd_.X), std::max(dragStart_->Y, dragEnd_.Y)};
}

}  // namespace quoralt
