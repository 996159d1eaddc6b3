// A function of (findBest, install): finds the scroller with findBest (see
// InnerScrollerFinder.js) and, when install is true, keeps it as window.__quoraltScroller
// with tile(y) and restore(). Answers "" or
// "left top clientWidth clientHeight scrollHeight innerWidth".
((findBest, install) => {
  const best = findBest();
  if (!best) return '';
  const r = best.getBoundingClientRect();
  if (install) {
    const start = best.scrollTop;
    window.__quoraltScroller = {
      tile(y) { best.scrollTo({left: best.scrollLeft, top: y, behavior: 'instant'}); return Math.round(best.scrollTop); },
      restore() { best.scrollTo({left: best.scrollLeft, top: start, behavior: 'instant'}); delete window.__quoraltScroller; },
    };
  }
  return [Math.round(r.left + best.clientLeft), Math.round(r.top + best.clientTop), best.clientWidth,
          best.clientHeight, best.scrollHeight, innerWidth].join(' ');
})
