// Takes the scrollbars off the page's scroll areas for the capture and installs
// window.__quoraltIndicators.restore() to put them back; answers how many were changed.
// Run in our own script world, where the page cannot see or change window.__quoraltIndicators.
// A box loses its scrollbars to overflow: hidden (it still clips and keeps its scroll
// position); a frame to scrolling="no". A scrollbar that takes a pixel and a half or
// more of the box is drawn by the page's own style; offsetWidth and clientWidth are
// rounded, so one pixel either way is no room.
(() => {
  if (window.__quoraltIndicators) window.__quoraltIndicators.restore();
  const undo = [];
  const px = v => parseFloat(v) || 0;
  const roomTaken = (outer, inner) => outer - inner >= 1.5;
  const hideScrollbars = el => {
    const before = el.getAttribute('style');
    const saved = ['overflow-x', 'overflow-y'].map(n => [n, el.style.getPropertyValue(n), el.style.getPropertyPriority(n)]);
    el.style.setProperty('overflow-x', 'hidden', 'important');
    el.style.setProperty('overflow-y', 'hidden', 'important');
    const during = el.getAttribute('style');
    undo.push(() => {
      // Exactly as it was, unless the page changed the style meanwhile.
      if (el.getAttribute('style') === during) {
        if (before === null) el.removeAttribute('style'); else el.setAttribute('style', before);
      } else {
        for (const [n, v, p] of saved) if (v) el.style.setProperty(n, v, p); else el.style.removeProperty(n);
      }
    });
  };
  const frameWithoutScrollbars = frame => {
    const before = frame.getAttribute('scrolling');
    if (before !== null && before.toLowerCase() === 'no') return;
    frame.setAttribute('scrolling', 'no');
    undo.push(() => { if (before === null) frame.removeAttribute('scrolling'); else frame.setAttribute('scrolling', before); });
  };
  const scrolls = el => el.scrollWidth > el.clientWidth || el.scrollHeight > el.clientHeight;
  let visitDocument = null;
  const visitFrame = frame => {
    let doc = null;
    try { doc = frame.contentDocument; } catch (e) { doc = null; }
    // Another site's frame cannot be looked into: it loses its scrollbars whatever they are.
    if (!doc || !doc.defaultView) { frameWithoutScrollbars(frame); return; }
    visitDocument(doc);
    const se = doc.scrollingElement, view = doc.defaultView;
    if (se && scrolls(se) && !roomTaken(view.innerWidth, se.clientWidth) && !roomTaken(view.innerHeight, se.clientHeight)) {
      frameWithoutScrollbars(frame);
    }
  };
  visitDocument = doc => {
    const view = doc.defaultView, root = doc.documentElement;
    if (!root) return;
    // The view's own scrollbars never show in a snapshot; a body whose overflow the view takes is the view's.
    const viewsOwn = new Set([root, doc.scrollingElement]);
    if (doc.body && view.getComputedStyle(root).overflowX === 'visible') viewsOwn.add(doc.body);
    const visit = scope => {
      for (const el of scope.querySelectorAll('*')) {
        if (el.shadowRoot) visit(el.shadowRoot);
        if (el.localName === 'iframe' || el.localName === 'frame') { visitFrame(el); continue; }
        if (viewsOwn.has(el) || !scrolls(el)) continue;
        const s = view.getComputedStyle(el);
        if (!/auto|scroll/.test(s.overflowX + ' ' + s.overflowY)) continue;
        if (roomTaken(el.offsetWidth - px(s.borderLeftWidth) - px(s.borderRightWidth), el.clientWidth) ||
            roomTaken(el.offsetHeight - px(s.borderTopWidth) - px(s.borderBottomWidth), el.clientHeight)) continue;
        hideScrollbars(el);
      }
    };
    visit(doc);
  };
  // In place before anything changes, so a failure halfway is put back too.
  window.__quoraltIndicators = {
    restore() {
      delete window.__quoraltIndicators;
      for (const step of undo.reverse()) step();
    },
  };
  visitDocument(document);
  return undo.length;
})()
