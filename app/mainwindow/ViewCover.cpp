#include "app/mainwindow/ViewCover.h"

#include <utility>

namespace quoralt {

ViewCover::ViewCover(Gtk::Widget& view) {
    overlay_.add(view);
    overlay_.add_overlay(picture_);
    picture_.set_no_show_all(true);
    picture_.signal_draw().connect(sigc::mem_fun(*this, &ViewCover::Draw));
    overlay_.show();
}

void ViewCover::Show(Cairo::RefPtr<Cairo::ImageSurface> picture) {
    still_ = std::move(picture);
    if (still_) {
        // The picture is in device pixels; the view is laid out in logical ones.
        const int scale = overlay_.get_scale_factor();
        cairo_surface_set_device_scale(still_->cobj(), scale, scale);
    }
    picture_.show();
    picture_.queue_draw();
}

void ViewCover::Hide() {
    picture_.hide();
    still_.clear();
}

bool ViewCover::Draw(const Cairo::RefPtr<Cairo::Context>& context) {
    // Where the picture does not reach (the window grew meanwhile), the page's white.
    context->set_source_rgb(1, 1, 1);
    context->paint();
    if (still_) {
        context->set_source(still_, 0, 0);
        context->paint();
    }
    return true;
}

}  // namespace quoralt
