// The preload pass: an async function of (bound, ceiling, scrollWatched), run in our own
// world, where the page cannot redefine what it measures and scrolls with. bound is the
// pass's time in milliseconds, ceiling the tallest page the capture keeps, scrollWatched
// the page's hint whether its scripts watch the scroll. Brings the page to rest, a screen
// at a time where it watches the scroll, and answers "finished steps pageHeight".
async (bound, ceiling, scrollWatched) => {
  const quiet = 250, t0 = performance.now();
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
  let pending = 0, hinted = scrollWatched;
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
}
