#pragma once

#include <cairomm/surface.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/overlay.h>

namespace quoralt {

// The browser view with room for a still picture over it. While the page is moved
// for a capture (the preload pass shows a page that watches the scroll a screen at
// a time), the user sees the view as it was instead of the page running past. The
// view under the picture goes on drawing, so the page's animation frames and
// observers keep running, which a frozen view would stop.
class ViewCover {
public:
    explicit ViewCover(Gtk::Widget& view);
    ViewCover(const ViewCover&) = delete;
    ViewCover& operator=(const ViewCover&) = delete;

    // What the window holds in place of the view.
    Gtk::Widget& Widget() { return overlay_; }

    // Lays picture (the visible view in device pixels) over the view.
    void Show(Cairo::RefPtr<Cairo::ImageSurface> picture);
    void Hide();
    bool Shown() const { return picture_.get_visible(); }

private:
    bool Draw(const Cairo::RefPtr<Cairo::Context>& context);

    Gtk::Overlay overlay_;
    Gtk::DrawingArea picture_;
    Cairo::RefPtr<Cairo::ImageSurface> still_;
};

// Shows a picture over the view for as long as it lives.
class CoverWhile {
public:
    CoverWhile(ViewCover& cover, Cairo::RefPtr<Cairo::ImageSurface> picture) : cover_(cover) {
        cover_.Show(std::move(picture));
    }
    ~CoverWhile() { cover_.Hide(); }
    CoverWhile(const CoverWhile&) = delete;
    CoverWhile& operator=(const CoverWhile&) = delete;

private:
    ViewCover& cover_;
};

}  // namespace quoralt
