#include "capture/PinnedTiles.h"

#include <cmath>
#include <optional>
#include <sstream>

#include "base/Error.h"
#include "base/IgnoredFailure.h"
#include "capture/ScrollIndicators.h"
#include "capture/SurfaceCopy.h"

namespace quoralt {

namespace {

// Installs window.__quoraltPins with tile(x, y) and restore(), scrolls to the
// top and answers "pageWidth pageHeight viewWidth viewHeight innerWidth".
constexpr char SetupScript[] = R"JS((() => {
  if (window.__quoraltPins) window.__quoraltPins.restore();
  const se = document.scrollingElement || document.documentElement;
  const startX = scrollX, startY = scrollY;
  window.scrollTo({left: 0, top: 0, behavior: 'instant'});
  const vw = se.clientWidth, vh = se.clientHeight;
  const w = se.scrollWidth, h = se.scrollHeight;
  const maxY = Math.max(0, h - vh);
  // A fixed box stays with the view only when no ancestor makes itself the box's containing block.
  const fixedToView = from => {
    for (let a = from; a; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.transform !== 'none' || s.perspective !== 'none' || s.filter !== 'none' ||
          (s.backdropFilter && s.backdropFilter !== 'none') || /paint|layout|strict|content/.test(s.contain) ||
          /transform|perspective|filter/.test(s.willChange)) return false;
    }
    return true;
  };
  const atBottom = (top, height) => !(top <= 0 && top + height >= vh) && top + height / 2 > vh / 2;
  const pins = [], pseudos = [], pinned = new Set();
  const insidePinned = el => { for (let a = el; a; a = a.parentElement) if (pinned.has(a)) return true; return false; };
  for (const el of document.querySelectorAll('*')) {
    const s = getComputedStyle(el);
    if ((s.position === 'fixed' || s.position === 'sticky') && s.display !== 'none' && !insidePinned(el.parentElement)) {
      pinned.add(el);
      const r = el.getBoundingClientRect();
      const own = s.translate === 'none' ? [] : s.translate.split(' ').map(parseFloat);
      const bottom = s.position === 'fixed' && fixedToView(el.parentElement) && atBottom(r.top, r.height);
      pins.push({el, x: r.left, y: r.top + (bottom ? maxY : 0), dx: 0, dy: 0, ox: own[0] || 0, oy: own[1] || 0,
                 translate: [el.style.getPropertyValue('translate'), el.style.getPropertyPriority('translate')],
                 transition: [el.style.getPropertyValue('transition'), el.style.getPropertyPriority('transition')]});
    }
    for (const which of ['::before', '::after']) {
      const p = getComputedStyle(el, which);
      if (p.position === 'fixed' && p.content !== 'none' && p.content !== 'normal' && !insidePinned(el) && fixedToView(el)) {
        pseudos.push({el, which, bottom: atBottom(parseFloat(p.top) || 0, parseFloat(p.height) || 0)});
      }
    }
  }
  for (const p of pins) p.el.style.setProperty('transition', 'none', 'important');
  const sheet = document.createElement('style');
  if (pseudos.length) {
    pseudos.forEach((q, i) => {
      q.id = String(i);
      const held = q.el.getAttribute('data-quoralt-pin');
      q.el.setAttribute('data-quoralt-pin', held ? held + ' ' + q.id : q.id);
    });
    (document.head || document.documentElement).appendChild(sheet);
  }
  window.__quoraltPins = {
    tile(x, y) {
      window.scrollTo({left: x, top: y, behavior: 'instant'});
      const sx = Math.round(scrollX), sy = Math.round(scrollY);
      const rects = pins.map(p => p.el.getBoundingClientRect());
      pins.forEach((p, i) => {
        p.dx = p.x - (rects[i].left + sx - p.dx);
        p.dy = p.y - (rects[i].top + sy - p.dy);
        p.el.style.setProperty('translate', (p.ox + p.dx) + 'px ' + (p.oy + p.dy) + 'px', 'important');
      });
      if (pseudos.length) {
        sheet.textContent = pseudos.map(q => '[data-quoralt-pin~="' + q.id + '"]' + q.which +
            '{translate:' + (-sx) + 'px ' + ((q.bottom ? maxY : 0) - sy) + 'px !important;transition:none !important}').join('\n');
      }
      return sx + ' ' + sy;
    },
    restore() {
      const put = (el, name, [value, priority]) =>
          value ? el.style.setProperty(name, value, priority) : el.style.removeProperty(name);
      for (const p of pins) { put(p.el, 'translate', p.translate); put(p.el, 'transition', p.transition); }
      for (const q of pseudos) q.el.removeAttribute('data-quoralt-pin');
      sheet.remove();
      window.scrollTo({left: startX, top: startY, behavior: 'instant'});
      delete window.__quoraltPins;
    },
  };
  return [w, h, vw, vh, innerWidth].join(' ');
})())JS";

constexpr char RestoreScript[] = "window.__quoraltPins && window.__quoraltPins.restore(), 0";

struct PageGeometry {
    int PageWidth = 0;
    int PageHeight = 0;
    int ViewWidth = 0;
    int ViewHeight = 0;
    int InnerWidth = 0;
};

PageGeometry ReadGeometry(const std::string& text) {
    std::istringstream in(text);
    PageGeometry geometry;
    in >> geometry.PageWidth >> geometry.PageHeight >> geometry.ViewWidth >> geometry.ViewHeight >>
        geometry.InnerWidth;
    if (!in || geometry.ViewWidth <= 0 || geometry.ViewHeight <= 0 || geometry.InnerWidth <= 0) {
        throw Error("The page gave an unreadable size: " + text);
    }
    return geometry;
}

// Restores the page however the capture ends.
class PinsRestorer {
public:
    explicit PinsRestorer(WebBrowser& browser) : browser_(browser) {}
    ~PinsRestorer() {
        try {
            browser_.EvaluateInOurWorld(RestoreScript);
        } catch (const Error&) {
            LogIgnoredFailure("the page went away or does not answer; nothing is left to restore");
        }
    }
    PinsRestorer(const PinsRestorer&) = delete;
    PinsRestorer& operator=(const PinsRestorer&) = delete;

private:
    WebBrowser& browser_;
};

int Device(int css, double scale) { return static_cast<int>(std::lround(css * scale)); }

}  // namespace

RasterImage CaptureInPinnedTiles(WebBrowser& browser, const CaptureCeiling& ceiling, CaptureCut* cut) {
    CaptureLock lock = browser.LockForCapture();
    const PageGeometry page = ReadGeometry(browser.EvaluateInOurWorld(SetupScript));
    PinsRestorer restorer(browser);
    ScrollIndicatorsOff indicators(browser);
    int width = std::max(page.PageWidth, 1);
    int height = std::max(page.PageHeight, 1);

    RasterImage canvas;
    std::optional<double> scale;
    for (int top = 0; top < height; top += page.ViewHeight) {
        for (int left = 0; left < width; left += page.ViewWidth) {
            std::istringstream offsets(browser.EvaluateInOurWorld(
                "__quoraltPins.tile(" + std::to_string(left) + ", " + std::to_string(top) + ")"));
            int scrollX = 0;
            int scrollY = 0;
            offsets >> scrollX >> scrollY;
            Cairo::RefPtr<Cairo::ImageSurface> tile = browser.SnapshotVisible();
            if (!scale) {
                // Snapshots come in device pixels; the view's CSS width gives the scale.
                scale = std::round(tile->get_width() * 100.0 / page.InnerWidth) / 100.0;
                if (*scale <= 0) {
                    throw Error("The page could not be painted");
                }
                const CaptureCut kept =
                    PlanCapture(width, height, *scale, TileBytesPerPixel, ceiling, AvailableMemory());
                if (cut != nullptr) {
                    *cut = kept;
                }
                width = kept.KeptWidth;
                height = kept.KeptHeight;
                // No fill: the tiles cover every pixel.
                canvas = RasterImage(Device(width, *scale), Device(height, *scale));
            }
            const int right = std::min(left + page.ViewWidth, width);
            const int bottom = std::min(top + page.ViewHeight, height);
            CopySurfaceRect(tile, Device(left - scrollX, *scale), Device(top - scrollY, *scale),
                            Device(right, *scale) - Device(left, *scale),
                            Device(bottom, *scale) - Device(top, *scale), canvas, Device(left, *scale),
                            Device(top, *scale));
        }
    }
    return canvas;
}

}  // namespace quoralt
