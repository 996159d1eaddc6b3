// The chosen element's box as the capture lays the page out: "x1 y1 x2 y2", or
// "gone" or "outside". A function of (inner), the scroll area the capture takes instead
// of the document ({width, height}), or null.
//
// The document is captured as if the view were as large as the page: a box in the
// flow is where its document coordinates say, a box fixed to the view sits where it
// is at the top of the page, or at the end when it hangs at the bottom of the view,
// and a sticky box where it falls at scroll position 0.
(inner) => {
  const picker = window.__quoraltPicker;
  const element = picker && picker.chosen;
  if (!element || !element.isConnected) return 'gone';
  let box = element.getBoundingClientRect();
  let x = box.left, y = box.top;
  if (inner) {
    let area = element;
    while (area && !(area.clientWidth === inner.width && area.scrollHeight === inner.height &&
                     /auto|scroll/.test(getComputedStyle(area).overflowY))) area = area.parentElement;
    if (!area) return 'outside';
    if (area === element) {
      x = 0; y = 0; box = {width: inner.width, height: inner.height};
    } else {
      const frame = area.getBoundingClientRect();
      x -= frame.left + area.clientLeft;
      y += area.scrollTop - (frame.top + area.clientTop);
    }
  } else {
    // A fixed box moves with an ancestor that makes itself its containing block.
    const holdsFixed = s => s.transform !== 'none' || s.perspective !== 'none' || s.filter !== 'none' ||
        (s.backdropFilter && s.backdropFilter !== 'none') || /paint|layout|strict|content/.test(s.contain) ||
        /transform|perspective|filter/.test(s.willChange);
    let pin = null;
    for (let a = element; a; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.position === 'fixed' || s.position === 'sticky') pin = {element: a, position: s.position};
      else if (pin && pin.position === 'fixed' && holdsFixed(s)) pin = null;
    }
    const page = document.scrollingElement || document.documentElement;
    if (!pin) {
      x += scrollX; y += scrollY;
    } else if (pin.position === 'fixed') {
      const view = page.clientHeight, r = pin.element.getBoundingClientRect();
      const atBottom = !(r.top <= 0 && r.bottom >= view) && r.top + r.height / 2 > view / 2;
      if (atBottom) y += Math.max(0, page.scrollHeight - view);
    } else if (scrollX || scrollY) {
      const left = scrollX, top = scrollY;
      scrollTo({left: 0, top: 0, behavior: 'instant'});
      box = element.getBoundingClientRect();
      x = box.left; y = box.top;
      scrollTo({left, top, behavior: 'instant'});
    }
  }
  // Outwards to whole pixels, so the crop keeps all of the box.
  const low = v => Math.floor(v + 1e-3), high = v => Math.ceil(v - 1e-3);
  return [low(x), low(y), high(x + box.width), high(y + box.height)].join(' ');
}
