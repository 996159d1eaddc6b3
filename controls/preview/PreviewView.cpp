/*
 * Connects a PreviewModel to GTK: mouse and scroll bar events are turned into model calls, and
 * drawing reads the model back. The public calls that alter the model end in Changed, which
 * updates the scroll bars, queues a redraw and emits the signal. Scroll bars and model influence
 * each other, so the syncing_ flag breaks the loop while the model's values are being written to
 * the bars.
 */
#include "controls/preview/PreviewView.h"

#include <cairomm/surface.h>
#include <gtkmm/adjustment.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "controls/preview/PreviewPainter.h"

namespace quoralt {

PreviewView::PreviewView()
    : model_(WorkspaceColor),
      horizontal_(Gtk::Adjustment::create(0, 0, 1), Gtk::ORIENTATION_HORIZONTAL),
      vertical_(Gtk::Adjustment::create(0, 0, 1), Gtk::ORIENTATION_VERTICAL) {
    area_.set_hexpand(true);
    area_.set_vexpand(true);
    // A drawing area gets no button or scroll events unless they are asked for. The button 1
    // motion mask delivers movement only while the left button is held, which is all a drag needs.
    area_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK |
                     Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
    area_.set_tooltip_text(
        "Drag with the left mouse button to select a region; turn the mouse wheel to zoom.");
    area_.signal_draw().connect(sigc::mem_fun(*this, &PreviewView::Area_Draw));
    area_.signal_size_allocate().connect(sigc::mem_fun(*this, &PreviewView::Area_SizeAllocate));
    area_.signal_button_press_event().connect(sigc::mem_fun(*this, &PreviewView::Area_ButtonPress));
    area_.signal_button_release_event().connect(sigc::mem_fun(*this, &PreviewView::Area_ButtonRelease));
    area_.signal_motion_notify_event().connect(sigc::mem_fun(*this, &PreviewView::Area_Motion));
    area_.signal_scroll_event().connect(sigc::mem_fun(*this, &PreviewView::Area_Scroll));
    add(area_);

    horizontal_.set_halign(Gtk::ALIGN_FILL);
    horizontal_.set_valign(Gtk::ALIGN_END);
    vertical_.set_halign(Gtk::ALIGN_END);
    vertical_.set_valign(Gtk::ALIGN_FILL);
    horizontal_.get_adjustment()->signal_value_changed().connect(
        sigc::mem_fun(*this, &PreviewView::ScrollBar_ValueChanged));
    vertical_.get_adjustment()->signal_value_changed().connect(
        sigc::mem_fun(*this, &PreviewView::ScrollBar_ValueChanged));
    add_overlay(horizontal_);
    add_overlay(vertical_);
    // Keeps a show_all on a parent from revealing the bars; SyncScrollBars alone decides when they
    // appear.
    horizontal_.set_no_show_all(true);
    vertical_.set_no_show_all(true);
}

void PreviewView::SetImage(RasterImage image) {
    model_.SetImage(std::move(image));
    // Set before Changed, so that handlers of the signal already see the new state.
    holdsPicture_ = true;
    Changed();
}

void PreviewView::Clear() {
    model_.Clear();
    // The model still holds a one-pixel image after Clear, so its emptiness cannot tell whether
    // there is a picture; this flag does.
    holdsPicture_ = false;
    Changed();
}

void PreviewView::TakeBitmap(const RasterImage& bitmap) {
    model_.TakeBitmap(bitmap);
    holdsPicture_ = true;
    Changed();
}

void PreviewView::TakeBitmap(RasterImage&& bitmap) {
    model_.TakeBitmap(std::move(bitmap));
    holdsPicture_ = true;
    Changed();
}

void PreviewView::Fit() {
    model_.Fit();
    Changed();
}

bool PreviewView::ScrollBarsShown() const { return horizontal_.get_visible() || vertical_.get_visible(); }

void PreviewView::Select(int x1, int y1, int x2, int y2) {
    model_.Select(x1, y1, x2, y2);
    Changed();
}

void PreviewView::RemoveSelection() {
    model_.RemoveSelection();
    Changed();
}

void PreviewView::Changed() {
    SyncScrollBars();
    area_.queue_draw();
    signalChanged_.emit();
}

void PreviewView::SyncScrollBars() {
    // configure can emit value_changed. Without the flag, setting the horizontal bar would call
    // ScrollBar_ValueChanged while the vertical one still holds its old value, and that value
    // would overwrite the model's.
    syncing_ = true;
    const auto sync = [](Gtk::Scrollbar& bar, double content, int view, double value, bool wanted) {
        const auto adjustment = bar.get_adjustment();
        // The page size is the view length, so the bar's value ends at content - view, the same
        // limit as the model's. With content 2000 and view 500, a step is 50, a page 450 and the
        // largest value 1500.
        adjustment->configure(value, 0, content, view * 0.1, view * 0.9, view);
        bar.set_visible(wanted && content > view);
    };
    // In fit mode the whole image is meant to be visible, so both bars stay hidden.
    const bool wanted = !model_.FitMode();
    sync(horizontal_, model_.ContentWidth(), model_.ViewWidth(), model_.ScrollX(), wanted);
    sync(vertical_, model_.ContentHeight(), model_.ViewHeight(), model_.ScrollY(), wanted);
    syncing_ = false;
}

void PreviewView::ScrollBar_ValueChanged() {
    if (syncing_) {
        return;
    }
    // One handler serves both bars and does not know which moved, so it reads both values.
    model_.ScrollTo(horizontal_.get_adjustment()->get_value(), vertical_.get_adjustment()->get_value());
    area_.queue_draw();
}

void PreviewView::Area_SizeAllocate(Gtk::Allocation& allocation) {
    model_.SetViewSize(allocation.get_width(), allocation.get_height());
    SyncScrollBars();
}

bool PreviewView::Area_Draw(const Cairo::RefPtr<Cairo::Context>& context) {
    const int width = area_.get_allocated_width();
    const int height = area_.get_allocated_height();
    if (width <= 0 || height <= 0) {
        return true;
    }
    const auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, width, height);
    // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards, or
    // it may use outdated contents.
    surface->flush();
    // Cairo gives the stride in bytes, the painter wants it in 32-bit pixels.
    PaintPreviewArea(model_, reinterpret_cast<std::uint32_t*>(surface->get_data()), surface->get_stride() / 4,
                     width, height);
    surface->mark_dirty();
    context->set_source(surface, 0, 0);
    context->paint();

    const auto shown = model_.Dragging() ? model_.DragRectangle() : std::optional<PixelRect>();
    // A running drag takes precedence over the stored selection, which stays in the model and
    // shows again if the drag selects nothing.
    const std::optional<PixelRect> rectangle =
        shown ? shown : (model_.HasSelection() ? std::optional(model_.Selection()) : std::nullopt);
    if (rectangle) {
        const PointD topLeft = model_.ImageToView(rectangle->X1, rectangle->Y1);
        const PointD bottomRight = model_.ImageToView(rectangle->X2, rectangle->Y2);
        // A one-pixel line is sharp only when centred on a pixel, hence the half. Edges at 10 and
        // 20 give x = 10.5 and a width of 9, so the outline covers pixels 10 to 19, just inside
        // the selection.
        const double x = std::floor(topLeft.X) + 0.5;
        const double y = std::floor(topLeft.Y) + 0.5;
        const double w = std::max(0.0, std::floor(bottomRight.X) - std::floor(topLeft.X) - 1);
        const double h = std::max(0.0, std::floor(bottomRight.Y) - std::floor(topLeft.Y) - 1);
        // Black and white dashes show on any page.
        context->set_line_width(1);
        context->rectangle(x, y, w, h);
        context->set_source_rgb(1, 1, 1);
        // Keeps the path, so the black dashes run over the same outline and leave white in their
        // gaps.
        context->stroke_preserve();
        context->set_source_rgb(0, 0, 0);
        context->set_dash(std::vector<double>{4, 4}, 0);
        context->stroke();
    }
    return true;
}

bool PreviewView::Area_ButtonPress(GdkEventButton* event) {
    // GTK sends extra events of other types for double and triple clicks; the type test keeps them
    // from restarting the drag.
    if (event->button == 1 && event->type == GDK_BUTTON_PRESS) {
        model_.BeginDrag(event->x, event->y);
        area_.queue_draw();
    }
    return true;
}

bool PreviewView::Area_Motion(GdkEventMotion* event) {
    if (model_.Dragging()) {
        // With the button held, positions can lie outside the area; the model limits them to the
        // image.
        model_.DragTo(event->x, event->y);
        area_.queue_draw();
    }
    return true;
}

bool PreviewView::Area_ButtonRelease(GdkEventButton* event) {
    if (event->button == 1 && model_.Dragging()) {
        model_.EndDrag(event->x, event->y);
        area_.queue_draw();
    }
    return true;
}

bool PreviewView::Area_Scroll(GdkEventScroll* event) {
    double steps = 0;
    switch (event->direction) {
        case GDK_SCROLL_UP:
            steps = 1;
            break;
        case GDK_SCROLL_DOWN:
            steps = -1;
            break;
        case GDK_SCROLL_SMOOTH:
            // Smooth scrolling reports downward movement as positive, while positive steps zoom
            // in. Fractions are kept, so half a notch zooms by the square root of WheelStep.
            steps = -event->delta_y;
            break;
        default:
            // Sideways scrolling is not used here and is left for other handlers.
            return false;
    }
    if (steps != 0) {
        // Raising the factor to a power makes opposite steps cancel out: one up is 1.25, one down
        // 0.8, and together they give 1 unless a zoom limit intervenes.
        model_.ZoomAt(std::pow(PreviewModel::WheelStep, steps), event->x, event->y);
        Changed();
    }
    return true;
}

}  // namespace quoralt
