#pragma once

#include <gtkmm/drawingarea.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrollbar.h>

#include "controls/preview/PreviewModel.h"

namespace quoralt {

// The image preview of the main window: shows the captured page, fits it
// into the view, zooms with the mouse wheel and lets the user draw a
// rectangle selection. It owns the preview image, its selection and the
// image's parameter set. Selections are always in image pixels. The scroll
// bars float over the picture, so showing them never changes the view's size.
class PreviewView : public Gtk::Overlay {
public:
    // The desktop's application-workspace grey.
    static constexpr Colour WorkspaceColor = RgbColour(171, 171, 171);

    PreviewView();

    const RasterImage& Image() const { return model_.Image(); }
    // Replaces the image, e.g. after a crop or with a header strip on top.
    void SetImage(RasterImage image);

    // Clear leaves one pixel of background, which is no picture.
    void Clear();
    bool HoldsPicture() const { return holdsPicture_; }
    void TakeBitmap(const RasterImage& bitmap);
    void TakeBitmap(RasterImage&& bitmap);
    void Fit();
    double Zoom() const { return model_.Zoom(); }
    bool ScrollBarsShown() const;

    void Select(int x1, int y1, int x2, int y2);
    bool HasSelection() const { return model_.HasSelection(); }
    PixelRect Selection() const { return model_.Selection(); }
    void RemoveSelection();

    // After every change of the image, its selection or the view.
    sigc::signal<void()>& signal_changed() { return signalChanged_; }

    // For tests and the widget itself: the maths behind the view.
    const PreviewModel& Model() const { return model_; }

private:
    void Changed();
    void SyncScrollBars();
    bool Area_Draw(const Cairo::RefPtr<Cairo::Context>& context);
    void Area_SizeAllocate(Gtk::Allocation& allocation);
    bool Area_ButtonPress(GdkEventButton* event);
    bool Area_ButtonRelease(GdkEventButton* event);
    bool Area_Motion(GdkEventMotion* event);
    bool Area_Scroll(GdkEventScroll* event);
    void ScrollBar_ValueChanged();

    PreviewModel model_;
    Gtk::DrawingArea area_;
    Gtk::Scrollbar horizontal_;
    Gtk::Scrollbar vertical_;
    bool syncing_ = false;
    bool holdsPicture_ = false;
    sigc::signal<void()> signalChanged_;
};

}  // namespace quoralt
