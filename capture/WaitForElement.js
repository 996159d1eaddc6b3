// An async function of (limit, selector, visible): waits for an element the selector
// matches (with visible, one that is visible), for at most limit ms from now, checked
// every 50 ms. A view that is never shown may run its timers late, so the time is
// measured, not counted.
// Answers "found" or "timeout". Visible: a box of some size that is not hidden.
async (limit, selector, visible) => {
  const end = performance.now() + limit;
  const sleep = () => new Promise(r => setTimeout(r, 50));
  const shown = e => {
    const box = e.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return false;
    return typeof e.checkVisibility === 'function'
        ? e.checkVisibility({visibilityProperty: true}) : getComputedStyle(e).visibility !== 'hidden';
  };
  for (;;) {
    const element = document.querySelector(selector);
    if (element && (!visible || shown(element))) return 'found';
    if (performance.now() >= end) return 'timeout';
    await sleep();
  }
}
