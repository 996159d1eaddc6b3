/*
 * Reads a live page's root and body by running small scripts in it, and paints its visible area
 * into a raster image. MakeWebKitDocument notes the page's document generation; the document
 * passes it, with a weak reference to the page, to each element it makes. An element compares that
 * generation around every script it runs and after a snapshot, so a measurement from a newer
 * document is refused. Elements hold no DOM node: each script looks its element up anew. Failures
 * are thrown as Error, except in drawing, which reports them as 1.
 */
#include "capture/WebKitDocument.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "base/Error.h"

namespace quoralt {

namespace {

// Columns at the left and rows at the top of the target that stay unpainted: a target 100 pixels
// wide has room for 98 page pixels.
constexpr int PaintOrigin = 2;

enum class ElementKind { Root, Body };

// Holds the page weakly, so a kept element does not keep the browser alive.
class WebKitElement : public WebElement {
public:
    WebKitElement(std::weak_ptr<PageAccess> page, std::uint64_t generation, ElementKind kind)
        : page_(std::move(page)), generation_(generation), kind_(kind) {}

    // Only two levels exist here: the body's parent is given as the root once the script confirms
    // there is one, and the root ends the walk.
    std::shared_ptr<WebElement> ParentElement() override {
        if (kind_ == ElementKind::Root) {
            return nullptr;
        }
        if (Run("e.parentElement !== null") != "true") {
            return nullptr;
        }
        return std::make_shared<WebKitElement>(page_, generation_, ElementKind::Root);
    }

    int ScrollWidth() override { return Number("e.scrollWidth"); }
    int ScrollHeight() override { return Number("e.scrollHeight"); }
    // A root element that does not scroll the page (quirks mode) reports no
    // client area, so the body is taken as the scroll element.
    int ClientWidth() override { return Number(QuirksGuard("e.clientWidth")); }
    int ClientHeight() override { return Number(QuirksGuard("e.clientHeight")); }
    // Scroll offsets can be fractional, and Number refuses text such as 10.5, so the page rounds
    // them first.
    int ScrollLeft() override { return Number("Math.round(e.scrollLeft)"); }
    // The comma expression makes the script's result a plain 0, which is ignored. The page clamps
    // an offset out of its range, so the position reached has to be read back.
    void SetScrollLeft(int offset) override { Run("(e.scrollLeft = " + std::to_string(offset) + ", 0)"); }
    int ScrollTop() override { return Number("Math.round(e.scrollTop)"); }
    void SetScrollTop(int offset) override { Run("(e.scrollTop = " + std::to_string(offset) + ", 0)"); }
    bool CanRender() override { return true; }

    // Returns 0 when the target was painted and 1 on an Error or an empty snapshot or viewport;
    // the target is untouched in those cases.
    int DrawToDC(RasterImage& target) override {
        try {
            std::shared_ptr<PageAccess> page = Page();
            Cairo::RefPtr<Cairo::ImageSurface> snapshot = page->SnapshotVisibleArea();
            // Checked before painting, as the picture may already show a document that replaced
            // this one.
            CheckGeneration(*page);
            const double cssWidth = page->ViewportCssWidth();
            if (!snapshot || snapshot->get_width() <= 0 || cssWidth <= 0) {
                return 1;
            }
            // The scale comes from the snapshot itself: 1600 device pixels across a viewport of
            // 800 CSS pixels give 2.
            PaintSnapshot(snapshot, snapshot->get_width() / cssWidth, target);
            return 0;
        } catch (const Error&) {
            return 1;
        }
    }

private:
    // The caller keeps the returned pointer for the whole operation, so the page cannot be
    // destroyed in the middle of it.
    std::shared_ptr<PageAccess> Page() const {
        std::shared_ptr<PageAccess> page = page_.lock();
        if (!page) {
            throw Error("The browser has been closed", ErrorKind::Browser);
        }
        return page;
    }

    void CheckGeneration(const PageAccess& page) const {
        if (page.DocumentGeneration() != generation_) {
            throw Error("The page changed while it was being read", ErrorKind::Browser);
        }
    }

    std::string QuirksGuard(const std::string& expression) const {
        if (kind_ == ElementKind::Body) {
            return expression;
        }
        return "(document.compatMode === 'BackCompat' ? 0 : " + expression + ")";
    }

    // The expression is pasted in as it stands and must be a single JavaScript expression; it sees
    // the element as e. The enclosing function keeps e out of the page's globals, and String makes
    // every result text.
    std::string Run(const std::string& expression) {
        std::shared_ptr<PageAccess> page = Page();
        CheckGeneration(*page);
        const char* element = kind_ == ElementKind::Root ? "document.documentElement" : "document.body";
        std::string result =
            page->RunScript(std::string("(() => { const e = ") + element +
                            "; if (!e) throw new Error('The page has no such element'); return String(" +
                            expression + "); })()");
        // A new document may have been committed while the script ran, so its result is dropped if
        // the generation moved.
        CheckGeneration(*page);
        return result;
    }

    // The whole text must be one integer that fits an int: 812 passes, while 812.5, an empty text
    // or undefined throws.
    int Number(const std::string& expression) {
        const std::string text = Run(expression);
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size()) {
            throw Error("The page gave an unreadable size: " + text, ErrorKind::Browser);
        }
        return value;
    }

    std::weak_ptr<PageAccess> page_;
    std::uint64_t generation_;
    ElementKind kind_;
};

class WebKitDocumentImpl : public WebDocument {
public:
    WebKitDocumentImpl(std::weak_ptr<PageAccess> page, std::uint64_t generation)
        : page_(std::move(page)), generation_(generation) {}

    std::shared_ptr<WebElement> Body() override {
        auto body = std::make_shared<WebKitElement>(page_, generation_, ElementKind::Body);
        std::shared_ptr<PageAccess> page = page_.lock();
        if (!page) {
            throw Error("The browser has been closed", ErrorKind::Browser);
        }
        // A document can be without a body, which is reported as null and not as an error.
        if (page->RunScript("String(document.body !== null)") != "true") {
            return nullptr;
        }
        return body;
    }

    std::shared_ptr<WebElement> Root() override {
        std::shared_ptr<PageAccess> page = page_.lock();
        if (!page) {
            throw Error("The browser has been closed", ErrorKind::Browser);
        }
        if (page->RunScript("String(document.documentElement !== null)") != "true") {
            return nullptr;
        }
        return std::make_shared<WebKitElement>(page_, generation_, ElementKind::Root);
    }

private:
    std::weak_ptr<PageAccess> page_;
    std::uint64_t generation_;
};

}  // namespace

std::shared_ptr<WebDocument> MakeWebKitDocument(std::weak_ptr<PageAccess> page) {
    std::shared_ptr<PageAccess> access = page.lock();
    if (!access) {
        return nullptr;
    }
    // The generation is read through access, so it does not matter whether page is moved from
    // first.
    return std::make_shared<WebKitDocumentImpl>(std::move(page), access->DocumentGeneration());
}

void PaintSnapshot(const Cairo::RefPtr<Cairo::ImageSurface>& snapshot, double scale, RasterImage& target) {
    // Cairo must finish pending drawing before the pixels are read straight from memory.
    snapshot->flush();
    const int sourceWidth = snapshot->get_width();
    const int sourceHeight = snapshot->get_height();
    const int stride = snapshot->get_stride();
    const unsigned char* data = snapshot->get_data();
    if (data == nullptr || scale <= 0) {
        return;
    }
    // The top byte of an RGB24 pixel is undefined, so it must not be read as coverage.
    const bool opaqueFormat = cairo_image_surface_get_format(snapshot->cobj()) == CAIRO_FORMAT_RGB24;
    // CSS pixel i shows the device pixel at floor(i * scale).
    const int cssWidth = static_cast<int>(std::floor(sourceWidth / scale));
    const int cssHeight = static_cast<int>(std::floor(sourceHeight / scale));
    const int width = std::min(cssWidth, target.Width() - PaintOrigin);
    const int height = std::min(cssHeight, target.Height() - PaintOrigin);
    // A target narrower than the origin makes width negative; the vector is then empty and the
    // loops over x do not run.
    std::vector<int> columns(static_cast<std::size_t>(std::max(width, 0)));
    for (int x = 0; x < width; ++x) {
        // Worked out once for all rows. At scale 1.5 the columns 0, 1, 2, 3 take device pixels 0,
        // 1, 3, 4; the minimum keeps rounding from reaching past the row.
        columns[static_cast<std::size_t>(x)] = std::min(static_cast<int>(x * scale), sourceWidth - 1);
    }
    for (int y = 0; y < height; ++y) {
        const int sourceY = std::min(static_cast<int>(y * scale), sourceHeight - 1);
        // The stride counts bytes and may include padding, so the row is found before the cast to
        // pixels.
        const auto* sourceRow =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(sourceY) * stride);
        std::uint8_t* out = target.Pixel(PaintOrigin, PaintOrigin + y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = sourceRow[columns[static_cast<std::size_t>(x)]];
            // Premultiplied: laying a pixel on white adds the missing coverage.
            const std::uint32_t missing = opaqueFormat ? 0 : 255 - (argb >> 24);
            // Written in the order blue, green, red. Half-covered black, 0x80000000, misses 127
            // and becomes 127 in each channel; a premultiplied channel is at most its alpha, so
            // the sum stays within 255.
            out[0] = static_cast<std::uint8_t>((argb & 0xff) + missing);
            out[1] = static_cast<std::uint8_t>(((argb >> 8) & 0xff) + missing);
            out[2] = static_cast<std::uint8_t>(((argb >> 16) & 0xff) + missing);
            out += 3;
        }
    }
}

}  // namespace quoralt
