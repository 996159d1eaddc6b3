// Installs window.__quoraltPins with tile(x, y) and restore(), scrolls to the
// top and answers "pageWidth pageHeight viewWidth viewHeight innerWidth".
// tile(x, y) scrolls there and moves each fixed and sticky box back to where it sits
// at the top of the page (or at its end, for one that hangs at the bottom of the view);
// it answers the scroll position the page took.
(() => {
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
})()
