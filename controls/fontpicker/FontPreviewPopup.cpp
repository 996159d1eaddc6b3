/*
 * Shows a sample text in one font in a small popup, with a strip above it for the font's name. The
 * setters for face, text and caption store a value and queue a redraw of the one panel that shows
 * it; the draw handlers read the stored values when GTK next paints. The window refuses the focus,
 * so it can appear beside an open list without taking the keyboard from it.
 */
#include "controls/fontpicker/FontPreviewPopup.h"

#include <algorithm>

#include "base/Prompts.h"

namespace quoralt {
namespace {

constexpr int NameStripHeight = 15;
constexpr int SampleTextPixels = 24;

}  // namespace

FontPreviewPopup::FontPreviewPopup() : Gtk::Window(Gtk::WINDOW_POPUP) {
    set_decorated(false);
    set_accept_focus(false);
    set_focus_on_map(false);
    set_keep_above(true);
    set_skip_taskbar_hint(true);
    set_skip_pager_hint(true);
    set_type_hint(Gdk::WINDOW_TYPE_HINT_TOOLTIP);

    PanelFontName.set_size_request(-1, NameStripHeight);
    PanelFontName.signal_draw().connect(sigc::mem_fun(*this, &FontPreviewPopup::DrawFontName));
    PanelPreview.get_style_context()->add_class(GTK_STYLE_CLASS_VIEW);
    PanelPreview.signal_draw().connect(sigc::mem_fun(*this, &FontPreviewPopup::DrawPreview));
    layout_.pack_start(PanelFontName, Gtk::PACK_SHRINK);
    layout_.pack_start(PanelPreview, Gtk::PACK_EXPAND_WIDGET);
    add(layout_);
    layout_.show_all();
}

// The size request is a lower bound, so it has to change before resize: going from 300 to 240
// wide, a request still at 300 would hold the window there. The default size serves a window not
// shown yet.
void FontPreviewPopup::SetPreviewSize(int width, int height) {
    set_size_request(width, height);
    set_default_size(width, height);
    resize(width, height);
}

void FontPreviewPopup::SetSampleFace(const std::string& face) {
    // An unchanged value costs no repaint; the other two text setters do the same.
    if (face == sampleFace_) return;
    sampleFace_ = face;
    PanelPreview.queue_draw();
}

void FontPreviewPopup::SetSampleText(const std::string& text) {
    if (text == sampleText_) return;
    sampleText_ = text;
    PanelPreview.queue_draw();
}

void FontPreviewPopup::SetNameCaption(const std::string& name) {
    if (name == nameCaption_) return;
    nameCaption_ = name;
    PanelFontName.queue_draw();
}

// A hidden strip gives its height to the sample panel, which is packed to expand.
void FontPreviewPopup::SetNameStripVisible(bool visible) { PanelFontName.set_visible(visible); }

void FontPreviewPopup::ShowWithoutActivating(int x, int y) {
    // Moved first, so that the window does not flash up at its old position.
    move(x, y);
    // Not show_all, which would bring back a name strip that was switched off.
    show();
}

bool FontPreviewPopup::DrawFontName(const Cairo::RefPtr<Cairo::Context>& cr) {
    SilentCall(
        [&] {
            const int width = PanelFontName.get_allocated_width();
            const int height = PanelFontName.get_allocated_height();
            auto style = PanelFontName.get_style_context();
            style->render_background(cr, 0, 0, width, height);
            auto layout = PanelFontName.create_pango_layout(nameCaption_);
            Pango::FontDescription font = style->get_font();
            // An absolute size is in device units rather than points, so the text is 12 pixels
            // high in the 15 pixel strip whatever the screen resolution.
            font.set_absolute_size((NameStripHeight - 3) * PANGO_SCALE);
            layout->set_font_description(font);
            // The ellipsis needs a width to work against: a 240 pixel strip leaves 236. A negative
            // width would mean no limit to Pango, hence the floor of 0.
            layout->set_width(std::max(width - 4, 0) * PANGO_SCALE);
            layout->set_ellipsize(Pango::ELLIPSIZE_END);
            int textWidth = 0;
            int textHeight = 0;
            layout->get_pixel_size(textWidth, textHeight);
            Gdk::Cairo::set_source_rgba(cr, style->get_color(style->get_state()));
            cr->move_to(2, (height - textHeight) / 2);
            layout->show_in_cairo_context(cr);
        },
        "a font picker event must not leave its GTK callback");
    return true;
}

bool FontPreviewPopup::DrawPreview(const Cairo::RefPtr<Cairo::Context>& cr) {
    SilentCall(
        [&] {
            const int width = PanelPreview.get_allocated_width();
            const int height = PanelPreview.get_allocated_height();
            auto style = PanelPreview.get_style_context();
            style->render_background(cr, 0, 0, width, height);

            // Lowered bevel: dark on the top and left, light on the bottom and right.
            cr->set_line_width(1);
            cr->set_source_rgb(0.5, 0.5, 0.5);
            cr->move_to(0.5, height - 0.5);
            cr->line_to(0.5, 0.5);
            cr->line_to(width - 0.5, 0.5);
            cr->stroke();
            cr->set_source_rgb(1, 1, 1);
            cr->move_to(width - 0.5, 0.5);
            cr->line_to(width - 0.5, height - 0.5);
            cr->line_to(0.5, height - 0.5);
            cr->stroke();

            // Keeps the text off the bevel's one pixel edge; the floor of 0 covers panels narrower
            // than two pixels.
            cr->rectangle(1, 1, std::max(width - 2, 0), std::max(height - 2, 0));
            cr->clip();
            auto layout = PanelPreview.create_pango_layout(sampleText_);
            // Starts from an empty description, so that style settings of the widget's font do not
            // mix into the sample.
            Pango::FontDescription font;
            font.set_family(sampleFace_);
            font.set_weight(Pango::WEIGHT_BOLD);
            font.set_absolute_size(SampleTextPixels * PANGO_SCALE);
            layout->set_font_description(font);
            int textWidth = 0;
            int textHeight = 0;
            layout->get_pixel_size(textWidth, textHeight);
            Gdk::Cairo::set_source_rgba(cr, style->get_color(style->get_state()));
            // A text wider than the panel starts left of it: 300 pixels in 240 start at -30, and
            // the clip cuts both ends equally.
            cr->move_to((width - textWidth) / 2, (height - textHeight) / 2);
            layout->show_in_cairo_context(cr);
        },
        "a font picker event must not leave its GTK callback");
    return true;
}

}  // namespace quoralt
