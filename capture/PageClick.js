// An async function of (selector, settle, quiet): clicks the first element the selector
// matches and waits until the requests the page starts meanwhile have ended and quiet ms
// have passed without one, for at most settle ms.
// Answers "none" when nothing matches, "leaving" when the click leads to another page,
// else "clicked".
async (selector, settle, quiet) => {
  const element = document.querySelector(selector);
  if (!element) return 'none';
  const t0 = performance.now();
  const left = () => settle - (performance.now() - t0);
  const sleep = ms => new Promise(r => setTimeout(r, Math.max(0, Math.min(ms, left()))));
  // One rendered frame and the task after it; the timer covers a view that draws no frames.
  const frame = () => new Promise(r => { requestAnimationFrame(() => setTimeout(r, 0)); setTimeout(r, 100); });
  // A page on its way out answers nothing more, so its going is answered at once.
  let leaving = false, onLeave;
  const gone = new Promise(r => { onLeave = () => { leaving = true; r(); }; });
  addEventListener('beforeunload', onLeave);
  // The page's requests are counted while they are open; a page that has locked fetch or
  // XMLHttpRequest keeps them, and its requests go uncounted.
  const swap = (object, name, value) => { try { object[name] = value; } catch (e) {} };
  let pending = 0;
  const pageFetch = window.fetch, pageSend = XMLHttpRequest.prototype.send;
  if (pageFetch) {
    swap(window, 'fetch', function (...a) {
      const p = pageFetch.apply(this, a);
      ++pending;
      const done = () => { --pending; };
      p.then(done, done);
      return p;
    });
  }
  swap(XMLHttpRequest.prototype, 'send', function (...a) {
    ++pending;
    this.addEventListener('loadend', () => { --pending; }, {once: true});
    return pageSend.apply(this, a);
  });
  // Quiet: no request of the page's open for a little while, so that what answers one
  // (reading its body, a request it leads to) is done too.
  const settled = async () => {
    await frame();
    let since = performance.now();
    while (left() > 0 && (pending > 0 || performance.now() - since < quiet)) {
      if (pending > 0) since = performance.now();
      await sleep(25);
    }
    await frame();
  };
  try {
    // SVG elements have no click().
    if (typeof element.click === 'function') {
      element.click();
    } else {
      element.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true, view: window}));
    }
    await Promise.race([settled(), gone]);
  } finally {
    removeEventListener('beforeunload', onLeave);
    if (pageFetch) swap(window, 'fetch', pageFetch);
    swap(XMLHttpRequest.prototype, 'send', pageSend);
  }
  return leaving ? 'leaving' : 'clicked';
}
