/*
 * Draws one line of text into a strip above a picture and reports where its words lie. Both jobs
 * lay the text out through LayOutText with the same font, so the word boxes agree with the drawn
 * glyphs. WithHeader first measures the line, enlarges the picture, fills the strip, then renders
 * the text on a Cairo surface and copies those pixels in. HeaderWords measures the same height and
 * asks Pango for the position of each character. The font size comes in points and is turned into
 * pixels before Pango sees it.
 */
#include "output/HeaderStamp.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "base/Error.h"
#include "output/ImageCanvas.h"

namespace quoralt {
namespace {

// Cairo refuses image surfaces wider than this; columns beyond it get the plain strip colour.
constexpr int kMaxSurfaceWidth = 32767;
// Keeps the size within what Pango and Cairo can take without overflowing.
constexpr int kMaxPixelHeight = 16384;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
struct GCharDeleter {
    void operator()(gchar* text) const { g_free(text); }
};

using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

// A drawing surface with the header text laid out on it, in one line.
struct TextDrawing {
    // Members are destroyed in reverse order: the layout goes before its context, and the context
    // before its surface.
    Surface surface;
    Context context;
    Layout layout;
};

// The size applies to the surface alone. The layout is given no width, so long text is not
// wrapped, and callers that just measure can pass 1 by 1.
TextDrawing LayOutText(const std::string& text, const HeaderFont& font, int width, int height) {
    TextDrawing drawing;
    drawing.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    drawing.context.reset(cairo_create(drawing.surface.get()));
    // cairo_create on a failed surface returns a context in an error state, so this one check
    // covers both calls.
    if (cairo_status(drawing.context.get()) != CAIRO_STATUS_SUCCESS) {
        throw Error("Cannot draw the header");
    }
    drawing.layout.reset(pango_cairo_create_layout(drawing.context.get()));

    std::unique_ptr<PangoFontDescription, FontDescriptionDeleter> description(pango_font_description_new());
    pango_font_description_set_family(description.get(), font.Name.c_str());
    pango_font_description_set_style(description.get(), PANGO_STYLE_NORMAL);
    pango_font_description_set_weight(description.get(), PANGO_WEIGHT_NORMAL);
    // An absolute size is in device units, here pixels, so the result does not depend on the
    // resolution set for the font map.
    pango_font_description_set_absolute_size(
        description.get(), static_cast<double>(FontPixelHeight(font.SizePoints)) * PANGO_SCALE);
    pango_layout_set_font_description(drawing.layout.get(), description.get());
    // One line: a line break in a title is drawn as a glyph, never as a second line.
    pango_layout_set_single_paragraph_mode(drawing.layout.get(), TRUE);

    // Pango expects valid UTF-8. The repaired copy can differ in length from the input, so byte
    // offsets into the layout do not fit the original text.
    std::unique_ptr<gchar, GCharDeleter> valid(
        g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    pango_layout_set_text(drawing.layout.get(), valid.get(), -1);
    return drawing;
}

double Channel(std::uint8_t value) { return value / 255.0; }

// The characters in reverse, each mark kept after the character it belongs to.
std::string VisualOrder(const std::string& text) {
    std::vector<std::string> clusters;
    for (const char* c = text.c_str(); *c != '\0'; c = g_utf8_next_char(c)) {
        const char* next = g_utf8_next_char(c);
        const std::string character(c, static_cast<std::size_t>(next - c));
        // A mark joins the cluster before it, so the characters a, b, mark, c come out as c, b,
        // mark, a. A mark at the very start has nothing to join and forms its own cluster.
        if (!clusters.empty() && g_unichar_ismark(g_utf8_get_char(c))) {
            clusters.back() += character;
        } else {
            clusters.push_back(character);
        }
    }
    std::string reversed;
    for (auto cluster = clusters.rbegin(); cluster != clusters.rend(); ++cluster) {
        reversed += *cluster;
    }
    return reversed;
}

}  // namespace

// " +14" gives 14 and "$10" gives 16, while "12pt", "-5", "0" and an empty field fall back to 12.
int HeaderFontSizeFromText(const std::string& text) {
    // A whole number as the program reads one: leading spaces, a sign, then decimal
    // digits or "$" and hexadecimal digits.
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) {
        return 12;
    }
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    int base = 10;
    if (at < text.size() && text[at] == '$') {
        base = 16;
        ++at;
    }
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    std::uint32_t magnitude = 0;
    // from_chars takes no sign for an unsigned type, so a second sign such as in "+-5" fails here.
    // Requiring the end to be reached refuses trailing characters, spaces included.
    const auto [end, error] = std::from_chars(first, last, magnitude, base);
    if (error != std::errc() || end != last || first == last || negative || magnitude == 0 ||
        magnitude > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return 12;  // not a whole number, or no size a font can have
    }
    return static_cast<int>(magnitude);
}

int FontPixelHeight(int points) {
    // Adding 36, half the divisor, rounds to the nearest pixel: 11 points give 1092 / 72 = 15. The
    // 64-bit product cannot overflow even for the largest int.
    const std::int64_t pixels = (static_cast<std::int64_t>(std::max(points, 0)) * 96 + 36) / 72;
    return static_cast<int>(std::clamp<std::int64_t>(pixels, 1, kMaxPixelHeight));
}

int HeaderLineHeight(const std::string& text, const HeaderFont& font) {
    TextDrawing drawing = LayOutText(text, font, 1, 1);
    PangoRectangle logical{};
    // The logical rectangle is the font's line box rather than the inked area, so the height
    // leaves room for ascenders and descenders whichever letters the text has.
    pango_layout_get_pixel_extents(drawing.layout.get(), nullptr, &logical);
    return std::max(logical.height, 0);
}

RasterImage WithHeader(const RasterImage& original, const std::string& text, const HeaderFont& font) {
    const int height = HeaderLineHeight(text, font);
    RasterImage image = WithRowsAbove(original, height);

    const int width = image.Width();
    // The fill covers the full width, since the drawing below may be narrower: on a picture 40000
    // wide, columns 32767 to 39999 keep this plain colour. Pixels are stored as blue, green, red.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = BlueOf(font.Background);
            row[3 * x + 1] = GreenOf(font.Background);
            row[3 * x + 2] = RedOf(font.Background);
        }
    }
    // With no columns or no rows there is nothing to draw on; the enlarged picture is returned as
    // it is.
    if (width == 0 || height == 0) {
        return image;
    }

    const int surfaceWidth = std::min(width, kMaxSurfaceWidth);
    TextDrawing drawing = LayOutText(text, font, surfaceWidth, height);
    cairo_t* cr = drawing.context.get();
    // The surface starts out black. Painting the strip colour first lets the smoothed glyph edges
    // blend into it instead of into black.
    cairo_set_source_rgb(cr, Channel(RedOf(font.Background)), Channel(GreenOf(font.Background)),
                         Channel(BlueOf(font.Background)));
    cairo_paint(cr);
    cairo_set_source_rgb(cr, Channel(RedOf(font.Foreground)), Channel(GreenOf(font.Foreground)),
                         Channel(BlueOf(font.Foreground)));
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, drawing.layout.get());
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(drawing.surface.get());

    const unsigned char* data = cairo_image_surface_get_data(drawing.surface.get());
    const int stride = cairo_image_surface_get_stride(drawing.surface.get());
    if (data == nullptr) {
        throw Error("Cannot draw the header");
    }
    for (int y = 0; y < height; ++y) {
        const auto* source =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* row = image.Row(y);
        for (int x = 0; x < surfaceWidth; ++x) {
            const std::uint32_t pixel = source[x];  // native-endian xRGB
            // Blue sits in the lowest byte of the pixel value, so shifting by 0, 8 and 16 yields
            // the row's byte order on machines of either endianness.
            row[3 * x] = static_cast<std::uint8_t>(pixel & 0xFF);
            row[3 * x + 1] = static_cast<std::uint8_t>((pixel >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<std::uint8_t>((pixel >> 16) & 0xFF);
        }
    }
    return image;
}

std::vector<PageWord> HeaderWords(const std::string& text, const HeaderFont& font, int width) {
    std::vector<PageWord> words;
    const int height = HeaderLineHeight(text, font);
    if (width <= 0 || height <= 0) {
        return words;
    }
    TextDrawing drawing = LayOutText(text, font, 1, 1);
    // The layout holds the text made valid; its bytes are what the indexes count.
    const char* laidOut = pango_layout_get_text(drawing.layout.get());
    const std::string valid = laidOut != nullptr ? laidOut : "";
    std::size_t at = 0;
    while (at < valid.size()) {
        const std::size_t start = valid.find_first_not_of(" \t\n\r", at);
        if (start == std::string::npos) {
            break;
        }
        std::size_t end = valid.find_first_of(" \t\n\r", start);
        if (end == std::string::npos) {
            end = valid.size();
        }
        // Moved on before the word is judged, so that the continue below cannot visit the same
        // word again.
        at = end;
        double left = 0;
        double right = 0;
        double firstX = 0;
        double lastX = 0;
        bool any = false;
        for (const char* c = valid.c_str() + start; c < valid.c_str() + end; c = g_utf8_next_char(c)) {
            PangoRectangle position{};
            pango_layout_index_to_pos(drawing.layout.get(), static_cast<int>(c - valid.c_str()), &position);
            // For a right-to-left character Pango gives a negative width, so x1 may lie right of
            // x2. Taking minimum and maximum yields the true edges in both directions.
            const double x1 = static_cast<double>(position.x) / PANGO_SCALE;
            const double x2 = static_cast<double>(position.x + position.width) / PANGO_SCALE;
            left = any ? std::min({left, x1, x2}) : std::min(x1, x2);
            right = any ? std::max({right, x1, x2}) : std::max(x1, x2);
            // firstX and lastX hold the left edges of the first and last characters in text order;
            // comparing them later tells which way the word runs.
            lastX = std::min(x1, x2);
            if (!any) {
                firstX = lastX;
            }
            any = true;
        }
        // On a picture 100 wide, a word from 90 to 120 is cut to 90 to 100, while one starting at
        // 105 ends up with right below left and is dropped.
        right = std::min(right, static_cast<double>(width));
        if (!any || right <= left) {
            continue;
        }
        PageWord word;
        word.Text = valid.substr(start, end - start);
        word.Box = TextBox{left, 0, right - left, static_cast<double>(height)};
        // Drawn leftwards: its characters go into the layer in the order they show.
        if (lastX < firstX) {
            word.RightToLeft = true;
            word.Text = VisualOrder(word.Text);
        }
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace quoralt
