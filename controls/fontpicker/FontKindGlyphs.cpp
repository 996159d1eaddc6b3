/*
 * Draws the small picture that marks the kind of a font, using plain Cairo paths on a 16 x 16
 * grid. DrawFontKindGlyph moves the origin to the wanted corner, clips to the square and picks one
 * of three drawing functions by the code. Those functions therefore work in local coordinates from
 * 0 to 16 and may change colour, line width and line cap freely, because the saved state is
 * restored afterwards.
 */
#include "controls/fontpicker/FontKindGlyphs.h"

namespace quoralt {
namespace {

struct Rgb {
    double Red, Green, Blue;
};
constexpr Rgb Black{0, 0, 0};
constexpr Rgb Grey{0.5, 0.5, 0.5};
constexpr Rgb Silver{0.75, 0.75, 0.75};
constexpr Rgb White{1, 1, 1};
constexpr Rgb Navy{0, 0, 0.5};
constexpr Rgb Teal{0, 0.5, 0.5};
constexpr Rgb Red{1, 0, 0};

void SetColour(const Cairo::RefPtr<Cairo::Context>& cr, const Rgb& colour) {
    cr->set_source_rgb(colour.Red, colour.Green, colour.Blue);
}

// A letter T whose bar starts at (left, top): bar 9 x 2, stem 3 x 8.
void LetterT(const Cairo::RefPtr<Cairo::Context>& cr, double left, double top, const Rgb& colour) {
    SetColour(cr, colour);
    cr->rectangle(left, top, 9, 2);
    // The stem starts 3 units in, which centres it under the bar: 3 + 3 + 3 = 9.
    cr->rectangle(left + 3, top + 2, 3, 8);
    cr->fill();
}

void TrueTypeAnsi(const Cairo::RefPtr<Cairo::Context>& cr) {
    // The grey letter goes first so that the black one, shifted by (5, 3), covers it where they
    // overlap.
    LetterT(cr, 1, 2, Grey);
    LetterT(cr, 6, 5, Black);
}

void TrueTypeSymbol(const Cairo::RefPtr<Cairo::Context>& cr) {
    cr->set_line_cap(Cairo::LINE_CAP_ROUND);
    // A stretched S like an integral sign, with a wave across it.
    SetColour(cr, Navy);
    cr->set_line_width(2.2);
    cr->move_to(11.5, 2.5);
    cr->curve_to(8.0, 0.5, 7.5, 4.0, 8.0, 8.0);
    cr->curve_to(8.5, 12.0, 8.0, 15.5, 4.5, 13.5);
    cr->stroke();
    SetColour(cr, Teal);
    cr->set_line_width(1.6);
    cr->move_to(2.0, 9.0);
    cr->curve_to(4.5, 5.5, 6.5, 11.5, 9.0, 8.0);
    cr->curve_to(11.0, 5.0, 12.5, 9.5, 14.5, 7.0);
    cr->stroke();
}

void Raster(const Cairo::RefPtr<Cairo::Context>& cr) {
    // A page with a folded corner, grid lines for its dots, and a red dot.
    cr->move_to(3.5, 1.5);
    cr->line_to(10.5, 1.5);
    cr->line_to(13.5, 4.5);
    cr->line_to(13.5, 14.5);
    cr->line_to(3.5, 14.5);
    cr->close_path();
    SetColour(cr, White);
    // The path is kept so that the same outline can be stroked next. Its corners lie on half
    // units, so at scale 1 a line of width 1 fills whole pixels instead of blurring over two.
    cr->fill_preserve();
    SetColour(cr, Black);
    cr->set_line_width(1);
    cr->stroke();
    cr->move_to(10.5, 1.5);
    cr->line_to(10.5, 4.5);
    cr->line_to(13.5, 4.5);
    cr->stroke();
    SetColour(cr, Grey);
    for (int row = 0; row < 3; ++row) {
        // The three bars lie at y = 6, 8 and 10, with a gap of one unit between them.
        cr->rectangle(5, 6 + 2 * row, 5, 1);
    }
    cr->fill();
    SetColour(cr, Silver);
    cr->rectangle(5, 12, 3, 1);
    cr->fill();
    SetColour(cr, Red);
    cr->arc(11.0, 12.0, 1.8, 0, 6.283185307179586);
    cr->fill();
}

}  // namespace

void DrawFontKindGlyph(const Cairo::RefPtr<Cairo::Context>& cr, const std::string& code, double x, double y) {
    cr->save();
    cr->translate(x, y);
    cr->rectangle(0, 0, FontKindGlyphSize, FontKindGlyphSize);
    cr->clip();
    if (code == "TA") {
        TrueTypeAnsi(cr);
    } else if (code == "TS") {
        TrueTypeSymbol(cr);
    } else {
        Raster(cr);
    }
    cr->restore();
}

}  // namespace quoralt
