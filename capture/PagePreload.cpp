#include "capture/PagePreload.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "base/Error.h"
#include "base/IgnoredFailure.h"

namespace quoralt {

namespace {

// Run in the page's own world, the only place that sees its scripts at work; what it
// reports is a hint, never a size. Answers whether the page's scripts watch the scroll
// (with no scroll watch, to be safe, yes); with WATCH_REQUESTS, it also wraps fetch and
// XMLHttpRequest so that each request the page makes from now on is told to our world
// as it starts and ends.
constexpr char PageHintsScript[] = R"JS((() => {
  const watch = window.__quoraltScrollWatch;
  const say = watch && watch.say ? watch.say : name => document.dispatchEvent(new Event(name));
  if (WATCH_REQUESTS && !window.__quoraltUnwrapRequests) {
    const pageFetch = window.fetch, pageSend = XMLHttpRequest.prototype.send;
    if (pageFetch) {
      window.fetch = function (...a) {
        say('quoralt-request-start');
        const done = () => say('quoralt-request-end');
        try { const p = pageFetch.apply(this, a); Promise.resolve(p).then(done, done); return p; }
        catch (e) { done(); throw e; }
      };
    }
    XMLHttpRequest.prototype.send = function (...a) {
      say('quoralt-request-start');
      this.addEventListener('loadend', () => say('quoralt-request-end'), {once: true});
      return pageSend.apply(this, a);
    };
    Object.defineProperty(window, '__quoraltUnwrapRequests', {configurable: true, value: () => {
      if (pageFetch) window.fetch = pageFetch;
      XMLHttpRequest.prototype.send = pageSend;
      delete window.__quoraltUnwrapRequests;
    }});
  }
  return String(!watch || watch.observers > 0 || watch.listeners > 0 || !!window.onscroll ||
                !!document.onscroll || !!(document.body && document.body.onscroll));
})())JS";

constexpr char UnwrapRequestsScript[] =
    "window.__quoraltUnwrapRequests && window.__quoraltUnwrapRequests(), 0";

// The body of an async function, run in our own world, where the page cannot redefine
// what it measures and scrolls with. BOUND is replaced by the bound in milliseconds,
// WATCHED by the page's hint, CEILING by the tallest page the capture keeps.
constexpr char PreloadScript[] = R"JS(
const bound = BOUND, quiet = 250, ceiling = CEILING, t0 = performance.now();
const left = () => bound - (performance.now() - t0);
const sleep = ms => new Promise(r => setTimeout(r, Math.max(0, Math.min(ms, left()))));
// One rendered frame lets intersection observers and scroll handlers run; the
// timer covers a view that draws no frames.
// The task after it, so that the observers' callbacks have run too.
const frame = () => new Promise(r => { requestAnimationFrame(() => setTimeout(r, 0)); setTimeout(r, 100); });
const se = document.scrollingElement || document.documentElement;
const fetched = () => performance.getEntriesByType('resource').length;
const loading = () => { let n = 0; for (const i of document.images) if (!i.complete) ++n; return n; };
// Below the ceiling nothing is kept: once the page reaches it, only pictures still
// loading are waited for, not the growth or the requests of an endless feed.
const full = () => se.scrollHeight >= ceiling;
const bottom = () => Math.min(se.scrollHeight, ceiling);
const startX = scrollX, startY = scrollY;
// The page's requests, as its own world tells them: a page that forges them only keeps
// the pass waiting until its bound.
let pending = 0, hinted = WATCHED;
const hints = {
  'quoralt-request-start': () => { if (pending < 1000) ++pending; },
  'quoralt-request-end': () => { if (pending > 0) --pending; },
  'quoralt-scroll-watched': () => { hinted = true; },
};
for (const [name, f] of Object.entries(hints)) document.addEventListener(name, f);
window.__quoraltPreloadStop = false;
const go = () => left() > 0 && !window.__quoraltPreloadStop;
if (document.fonts && document.fonts.status !== 'loaded') await Promise.race([document.fonts.ready, sleep(left())]);
for (const e of document.querySelectorAll('img[loading="lazy"], iframe[loading="lazy"]')) e.loading = 'eager';
// Only a page whose scripts watch the scroll needs to be shown a screen at a time;
// any other is left where it is and only waited for.
const watched = () => hinted || !!document.querySelector('[onscroll]');
let seen = fetched(), y = 0, steps = 0, rested = false;
while (go()) {
  if (watched()) {
    // Down the page, a screen at a time, for as long as it grows.
    while (go()) {
      window.scrollTo({left: 0, top: y, behavior: 'instant'});
      ++steps;
      await frame();
      if (y + innerHeight >= bottom()) break;
      y += innerHeight;
    }
    // The observers' callbacks of the last screen start their requests a moment later.
    await frame();
    await sleep(30);
  }
  // At rest: no image loading, nothing new fetched, no growth, for a while.
  let height = se.scrollHeight, since = performance.now();
  if ((full() || (pending === 0 && fetched() === seen)) && loading() === 0) {
    rested = true;
  }
  while (!rested && go()) {
    await sleep(50);
    const now = fetched(), grown = se.scrollHeight;
    const busy = !full() && (now !== seen || grown !== height || pending !== 0);
    if (busy || loading() !== 0) {
      seen = now; height = grown; since = performance.now();
    } else if (performance.now() - since >= quiet) {
      rested = true;
    }
  }
  if (!go() || !watched() || y + innerHeight >= bottom()) break;
  rested = false;
  y += steps > 0 ? innerHeight : 0;
}
// Pictures decoded now, on the engine's decoder threads side by side, are not decoded
// one after another while the whole page is drawn.
if (go()) {
  await Promise.race([Promise.all([...document.images].filter(i => i.complete && i.naturalWidth > 0)
                                       .map(i => i.decode().catch(() => 0))), sleep(left())]);
}
for (const [name, f] of Object.entries(hints)) document.removeEventListener(name, f);
if (steps > 0) {
  window.scrollTo({left: startX, top: startY, behavior: 'instant'});
  await frame();
}
delete window.__quoraltPreloadStop;
return [rested && left() > 0 ? 1 : 0, steps, se.scrollHeight].join(' ');
)JS";

// The script ends itself at its bound; this is for a page whose script is stuck.
constexpr std::chrono::milliseconds AnswerGrace{2000};

// The page's hint whether it watches the scroll; nullopt when it does not answer.
std::optional<bool> AskPageForHints(WebBrowser& browser, bool watchRequests) {
    std::string script = PageHintsScript;
    const std::string marker = "WATCH_REQUESTS";
    script.replace(script.find(marker), marker.size(), watchRequests ? "true" : "false");
    try {
        // A quick question: a page that cannot answer it soon is left to the pass's own bound.
        return browser.EvaluateScript(script, AnswerGrace) == "true";
    } catch (const Error&) {
        LogIgnoredFailure("a page that does not answer gives no hints");
        return std::nullopt;
    }
}

void UnwrapRequests(WebBrowser& browser) {
    try {
        browser.EvaluateScript(UnwrapRequestsScript, AnswerGrace);
    } catch (const Error&) {
        LogIgnoredFailure("the page's own fetch stays wrapped: the wrapper only passes calls on");
    }
}

}  // namespace

bool PreloadStepsThroughPage(WebBrowser& browser) {
    const std::optional<bool> watched = AskPageForHints(browser, false);
    if (!watched) {
        return false;  // it does not answer: not stepped through either
    }
    try {
        return *watched || browser.EvaluateInOurWorld("String(!!document.querySelector('[onscroll]'))",
                                                      AnswerGrace) == "true";
    } catch (const Error&) {
        return false;
    }
}

PreloadOutcome BringPageToRest(WebBrowser& browser, std::chrono::milliseconds bound, int ceiling) {
    std::string script = PreloadScript;
    const auto fill = [&script](const std::string& marker, const std::string& value) {
        script.replace(script.find(marker), marker.size(), value);
    };
    fill("BOUND", std::to_string(bound.count()));
    fill("CEILING", std::to_string(std::max(ceiling, 1)));
    // A page that does not answer is treated as watching the scroll, as one without a watch is.
    fill("WATCHED", AskPageForHints(browser, true).value_or(true) ? "true" : "false");
    PreloadOutcome outcome;
    std::string answer;
    try {
        answer = browser.CallAsyncInOurWorld(script, bound + AnswerGrace);
    } catch (const Error&) {
        if (browser.IsBusy()) {
            throw;
        }
        // A page that does not answer is captured as it is; stop the pass if it still runs.
        try {
            browser.EvaluateInOurWorld("window.__quoraltPreloadStop = true, 0", AnswerGrace);
        } catch (const Error&) {
            // Nothing more can be done for this page.
        }
        UnwrapRequests(browser);
        return outcome;
    }
    UnwrapRequests(browser);
    std::istringstream in(answer);
    int finished = 0;
    in >> finished >> outcome.Steps >> outcome.PageHeight;
    outcome.Finished = finished == 1;
    return outcome;
}

}  // namespace quoralt
