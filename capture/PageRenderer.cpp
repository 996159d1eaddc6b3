#include "capture/PageRenderer.h"

#include <optional>
#include <utility>

#include "base/Error.h"
#include "capture/BitmapCopy.h"

namespace quoralt {

namespace {

// A page's time is bounded as a whole (its browser's WaitBound): once it is over,
// every wait returns at once, so the tiles must stop too rather than run on without
// pictures.
void StopPastTheDeadline(const BrowserControl& browser) {
    if (browser.DeadlinePassed()) {
        throw Error("The page took too long to capture");
    }
}

// The painted image has a 2-pixel margin before the client area.
constexpr int PaintOrigin = 2;
// Neighbouring tiles overlap by this much, so every step is the client size less 4.
constexpr int TileOverlap = 4;

RasterImage WhiteImage(int width, int height) {
    RasterImage image(width, height);
    image.Fill(255, 255, 255);
    return image;
}

// Scrolls to offset along one axis and gives the offset the document accepted.
int ScrollLeftTo(WebElement& element, int offset) {
    element.SetScrollLeft(offset);
    return element.ScrollLeft();
}

int ScrollTopTo(WebElement& element, int offset) {
    element.SetScrollTop(offset);
    return element.ScrollTop();
}

// Paints one column of tiles, from the bottom of the page to the top.
void PaintColumn(const BrowserControl& browser, WebElement& element, int x, int right, int scrollHeight,
                 int clientHeight, RasterImage& painted, RasterImage& canvas) {
    int y = scrollHeight;
    std::optional<int> bottom;
    std::optional<int> previous;
    for (;;) {
        StopPastTheDeadline(browser);
        y = ScrollTopTo(element, y);
        if (previous && y >= *previous) {
            // The document does not scroll any further up; stop rather than loop.
            return;
        }
        previous = y;
        if (!bottom) {
            bottom = y + clientHeight;
        }
        if (element.DrawToDC(painted) == 0) {
            CopyRect(painted, PaintOrigin, PaintOrigin, right - x, *bottom - y, canvas, x, y);
        }
        if (y == 0) {
            return;
        }
        bottom = y;
        y -= clientHeight - TileOverlap;
    }
}

}  // namespace

ScrollElementLookup FindScrollElement(BrowserControl& browser) {
    ScrollElementLookup lookup;
    std::shared_ptr<WebDocument> document = browser.Document();
    if (!document) {
        return lookup;
    }
    std::shared_ptr<WebElement> body = document->Body();
    if (!body) {
        // A document still arriving (or one that never has a body) scrolls by its root.
        if (std::shared_ptr<WebElement> root = document->Root()) {
            lookup.Result = LookupResult::Ok;
            lookup.Element = root;
        }
        return lookup;
    }
    std::shared_ptr<WebElement> root = body->ParentElement();
    if (!root) {
        return lookup;
    }
    lookup.Result = LookupResult::Ok;
    lookup.Element = (root->ClientWidth() != 0 && root->ClientHeight() != 0) ? root : body;
    return lookup;
}

RasterImage RenderWholePage(BrowserControl& browser, PixelPoint requestedSize) {
    RasterImage result = WhiteImage(requestedSize.X, requestedSize.Y);
    CaptureLock lock = browser.LockForCapture();

    ScrollElementLookup lookup = FindScrollElement(browser);
    if (lookup.Result != LookupResult::Ok || !lookup.Element->CanRender()) {
        return result;
    }
    WebElement& element = *lookup.Element;
    const int scrollWidth = element.ScrollWidth();
    const int scrollHeight = element.ScrollHeight();
    const int clientWidth = element.ClientWidth();
    const int clientHeight = element.ClientHeight();
    if (clientWidth <= TileOverlap || clientHeight <= TileOverlap || scrollWidth <= 0 || scrollHeight <= 0) {
        // No tile step would move the page; nothing sensible to paint.
        return result;
    }

    // Tiles are painted with a margin and copied from inside it, so the
    // painted image only needs to hold one client area and its margin.
    RasterImage painted = WhiteImage(clientWidth + PaintOrigin, clientHeight + PaintOrigin);
    // When the page is as big as asked for, the result itself is the canvas.
    const bool sameSize = scrollWidth == requestedSize.X && scrollHeight == requestedSize.Y;
    RasterImage separateCanvas = sameSize ? RasterImage() : WhiteImage(scrollWidth, scrollHeight);
    RasterImage& canvas = sameSize ? result : separateCanvas;

    int x = scrollWidth;
    std::optional<int> right;
    std::optional<int> previous;
    for (;;) {
        StopPastTheDeadline(browser);
        x = ScrollLeftTo(element, x);
        if (previous && x >= *previous) {
            break;  // no further to the left; stop rather than loop
        }
        previous = x;
        if (!right) {
            right = x + clientWidth;
        }
        PaintColumn(browser, element, x, *right, scrollHeight, clientHeight, painted, canvas);
        if (x == 0) {
            break;
        }
        right = x;
        x -= clientWidth - TileOverlap;
    }

    if (!sameSize) {
        StretchAnd(canvas, result);
    }
    return result;
}

}  // namespace quoralt
