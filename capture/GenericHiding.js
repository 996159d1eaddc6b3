// Generic element hiding, in the program's own script world of every frame. The
// table of the ad-blocking list lives in the page process (our extension answers for
// it): this script gathers the classes and ids the document holds, as they come,
// asks once for each name which selectors require it, and hides the elements those
// selectors match, as the list's other hiding does (display: none). So only the few
// selectors a page can match are ever weighed against it.
// The program puts the table's name in front: const quoraltHidingTable = '...';
(() => {
  if (typeof quoraltGenericHidingSelectors !== 'function') return;
  // Exceptions name the top-level page, also for its frames.
  const pageAddress = (() => {
    try {
      return window.top.location.href;
    } catch (e) {
      const ancestors = location.ancestorOrigins;
      return ancestors && ancestors.length ? ancestors[ancestors.length - 1] + '/' : location.href;
    }
  })();
  if (quoraltGenericHidingOff(quoraltHidingTable, pageAddress)) return;

  const asked = new Set();
  const scanned = new WeakSet();
  const hidden = new WeakSet();
  const test = document.createDocumentFragment();
  let selectors = '';

  // A form's fields shadow its properties (an <input name="id"> is form.id), so
  // elements are read through the prototypes' own functions.
  const attribute = Element.prototype.getAttribute;
  const matches = Element.prototype.matches;
  const elementsIn = Element.prototype.querySelectorAll;
  const styleGetters = [HTMLElement, SVGElement].map((kind) =>
    [kind, Object.getOwnPropertyDescriptor(kind.prototype, 'style').get]);
  const styleOf = (element) => {
    for (const [kind, get] of styleGetters) if (element instanceof kind) return get.call(element);
    return null;
  };

  const hide = (element) => {
    hidden.add(element);
    const style = styleOf(element);
    if (style && (style.getPropertyValue('display') !== 'none' || style.getPropertyPriority('display') !== 'important')) {
      style.setProperty('display', 'none', 'important');
    }
  };
  const hideAll = (list, within) => {
    if (!list) return;
    if (within === document) {
      for (const element of document.querySelectorAll(list)) hide(element);
      return;
    }
    if (matches.call(within, list)) hide(within);
    for (const element of elementsIn.call(within, list)) hide(element);
  };
  const ask = (name, fresh) => {
    if (!asked.has(name)) { asked.add(name); fresh.push(name); }
  };
  const namesOf = (element, fresh) => {
    const id = attribute.call(element, 'id');
    if (id) ask('#' + id.toLowerCase(), fresh);
    const classes = attribute.call(element, 'class');
    if (classes) {
      for (const one of classes.split(/[ \t\n\f\r]+/)) if (one) ask('.' + one.toLowerCase(), fresh);
    }
  };
  // Selectors for the names not asked before; those the engine takes join the list
  // and hide what they match in the whole document.
  const lookUp = (fresh) => {
    if (!fresh.length) return;
    const found = quoraltGenericHidingSelectors(quoraltHidingTable, pageAddress, fresh.join(' '));
    if (!found) return;
    const usable = found.split('\n').filter((selector) => {
      try { test.querySelector(selector); return true; } catch (e) { return false; }
    });
    if (!usable.length) return;
    const added = usable.join(',');
    selectors = selectors ? selectors + ',' + added : added;
    hideAll(added, document);
  };
  // Elements new to the document (with what they hold) and elements whose names changed.
  const look = (roots, changed) => {
    const fresh = [];
    for (const root of roots) {
      if (scanned.has(root)) continue;
      scanned.add(root);
      namesOf(root, fresh);
      for (const element of elementsIn.call(root, '[id],[class]')) {
        if (!scanned.has(element)) { scanned.add(element); namesOf(element, fresh); }
      }
    }
    for (const element of changed) namesOf(element, fresh);
    const before = selectors;
    lookUp(fresh);
    if (!before) return;
    // What the list held before may match the new elements. A parser's many small
    // insertions are cheaper to match in one pass over the document.
    if (roots.length > 64) {
      hideAll(before, document);
    } else {
      for (const root of roots) hideAll(before, root);
      for (const element of changed) if (matches.call(element, before)) hide(element);
    }
  };

  const observer = new MutationObserver((records) => {
    const roots = [];
    const changed = [];
    for (const record of records) {
      if (record.type === 'childList') {
        for (const node of record.addedNodes) {
          if (node.nodeType === Node.ELEMENT_NODE) roots.push(node);
        }
      } else if (record.attributeName === 'style') {
        // A page that shows a hidden element again by its style is overruled.
        if (hidden.has(record.target)) hide(record.target);
      } else {
        changed.push(record.target);
      }
    }
    if (roots.length || changed.length) look(roots, changed);
  });
  observer.observe(document, { childList: true, subtree: true, attributes: true,
                               attributeFilter: ['id', 'class', 'style'] });
  if (document.documentElement) look([document.documentElement], []);
})();
