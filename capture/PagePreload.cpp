#include "capture/PagePreload.h"

#include <sstream>

#include "base/Error.h"
#include "base/IgnoredFailure.h"

namespace quoralt {

namespace {

// Whether the page's scripts watch the scroll: intersection observers with a
// target, scroll, wheel or touch listeners (counted from the page's start by the
// scroll watch), or on-scroll handlers. Without the watch, to be safe, yes.
constexpr char WatchedExpression[] = R"JS((() => {
  const watch = window.__quoraltScrollWatch;
  return !watch || watch.observers > 0 || watch.listeners > 0 || !!window.onscroll || !!document.onscroll ||
      !!(document.body && document.body.onscroll) || !!document.querySelector('[onscroll]');
})())JS";

// The body of an async function; BOUND is replaced by the bound in milliseconds,
// WATCHED by WatchedExpression.
constexpr char PreloadScript[] = R"JS(
const bound = BOUND, quiet = 250, t0 = performance.now();
const left = () => bound - (performance.now() - t0);
const sleep = ms => new Promise(r => setTimeout(r, Math.max(0, Math.min(ms, left()))));
// One rendered frame lets intersection observers and scroll handlers run; the
// timer covers a view that draws no frames.
// The task after it, so that the observers' callbacks have run too.
const frame = () => new Promise(r => { requestAnimationFrame(() => setTimeout(r, 0)); setTimeout(r, 100); });
const se = document.scrollingElement || document.documentElement;
const fetched = () => performance.getEntriesByType('resource').length;
const loading = () => { let n = 0; for (const i of document.images) if (!i.complete) ++n; return n; };
const startX = scrollX, startY = scrollY;
// Requests the page's script makes meanwhile are counted until they end.
let pending = 0;
const track = p => { ++pending; const done = () => { --pending; }; p.then(done, done); return p; };
const pageFetch = window.fetch, pageSend = XMLHttpRequest.prototype.send;
if (pageFetch) window.fetch = function (...a) { return track(pageFetch.apply(this, a)); };
XMLHttpRequest.prototype.send = function (...a) {
  ++pending; this.addEventListener('loadend', () => { --pending; }, {once: true});
  return pageSend.apply(this, a);
};
window.__quoraltPreloadStop = false;
const go = () => left() > 0 && !window.__quoraltPreloadStop;
if (document.fonts && document.fonts.status !== 'loaded') await Promise.race([document.fonts.ready, sleep(left())]);
for (const e of document.querySelectorAll('img[loading="lazy"], iframe[loading="lazy"]')) e.loading = 'eager';
// Only a page whose scripts watch the scroll needs to be shown a screen at a time;
// any other is left where it is and only waited for.
const watched = () => WATCHED;
let seen = fetched(), y = 0, steps = 0, rested = false;
while (go()) {
  if (watched()) {
    // Down the page, a screen at a time, for as long as it grows.
    while (go()) {
      window.scrollTo({left: 0, top: y, behavior: 'instant'});
      ++steps;
      await frame();
      if (y + innerHeight >= se.scrollHeight) break;
      y += innerHeight;
    }
    // The observers' callbacks of the last screen start their requests a moment later.
    await frame();
    await sleep(30);
  }
  // At rest: no image loading, nothing new fetched, no growth, for a while.
  let height = se.scrollHeight, since = performance.now();
  if (pending === 0 && loading() === 0 && fetched() === seen) {
    rested = true;
  }
  while (!rested && go()) {
    await sleep(50);
    const now = fetched(), grown = se.scrollHeight;
    if (now !== seen || grown !== height || loading() !== 0 || pending !== 0) {
      seen = now; height = grown; since = performance.now();
    } else if (performance.now() - since >= quiet) {
      rested = true;
    }
  }
  if (!go() || !watched() || y + innerHeight >= se.scrollHeight) break;
  rested = false;
  y += steps > 0 ? innerHeight : 0;
}
// Pictures decoded now, on the engine's decoder threads side by side, are not decoded
// one after another while the whole page is drawn.
if (go()) {
  await Promise.race([Promise.all([...document.images].filter(i => i.complete && i.naturalWidth > 0)
                                       .map(i => i.decode().catch(() => 0))), sleep(left())]);
}
if (pageFetch) window.fetch = pageFetch;
XMLHttpRequest.prototype.send = pageSend;
if (steps > 0) {
  window.scrollTo({left: startX, top: startY, behavior: 'instant'});
  await frame();
}
delete window.__quoraltPreloadStop;
return [rested && left() > 0 ? 1 : 0, steps, se.scrollHeight].join(' ');
)JS";

// The script ends itself at its bound; this is for a page whose script is stuck.
constexpr std::chrono::milliseconds AnswerGrace{2000};

}  // namespace

bool PreloadStepsThroughPage(WebBrowser& browser) {
    try {
        // A quick question: a page that cannot answer it soon is left to the pass's own bound.
        return browser.EvaluateScript(std::string("String(") + WatchedExpression + ")", AnswerGrace) ==
               "true";
    } catch (const Error&) {
        LogIgnoredFailure("a page that does not answer is not stepped through either");
        return false;
    }
}

PreloadOutcome BringPageToRest(WebBrowser& browser, std::chrono::milliseconds bound) {
    std::string script = PreloadScript;
    const auto fill = [&script](const std::string& marker, const std::string& value) {
        script.replace(script.find(marker), marker.size(), value);
    };
    fill("BOUND", std::to_string(bound.count()));
    fill("WATCHED", WatchedExpression);
    PreloadOutcome outcome;
    std::string answer;
    try {
        answer = browser.CallAsyncScript(script, bound + AnswerGrace);
    } catch (const Error&) {
        if (browser.IsBusy()) {
            throw;
        }
        // A page that does not answer is captured as it is; stop the pass if it still runs.
        try {
            browser.EvaluateScript("window.__quoraltPreloadStop = true, 0", AnswerGrace);
        } catch (const Error&) {
            // Nothing more can be done for this page.
        }
        return outcome;
    }
    std::istringstream in(answer);
    int finished = 0;
    in >> finished >> outcome.Steps >> outcome.PageHeight;
    outcome.Finished = finished == 1;
    return outcome;
}

}  // namespace quoralt
