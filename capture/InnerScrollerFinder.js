// The element that scrolls in place of the page: the largest scroll area covering at
// least half of the view, when the page itself does not scroll; null when there is none.
// An expression, evaluated where it is put.
(() => {
  const se = document.scrollingElement || document.documentElement;
  if (se.scrollHeight > se.clientHeight + 1 || !document.body) return null;
  const vw = innerWidth, vh = innerHeight;
  let best = null, bestArea = 0;
  for (const el of document.body.querySelectorAll('*')) {
    if (el.scrollHeight <= el.clientHeight + 1 || !/auto|scroll/.test(getComputedStyle(el).overflowY)) continue;
    const r = el.getBoundingClientRect();
    const area = Math.max(0, Math.min(r.right, vw) - Math.max(r.left, 0)) *
                 Math.max(0, Math.min(r.bottom, vh) - Math.max(r.top, 0));
    if (area > bestArea) { bestArea = area; best = el; }
  }
  return best && bestArea >= vw * vh / 2 ? best : null;
})
