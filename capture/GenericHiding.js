// Generic element hiding, in the program's own script world of every frame. The
// table of the ad-blocking list lives in the page process (our extension answers for
// it): this script hands it the markup of the document once it is parsed, and then of
// what is added to it, to find the classes and ids there; asks for the selectors those
// names call for; and hides the elements the selectors match, as the list's other
// hiding does (display: none). So only the few selectors a page can match are ever
// weighed against it, and no element is visited one by one in script.
// The program puts the table's name in front: const quoraltHidingTable = '...';
(() => {
  if (typeof quoraltGenericHidingForMarkup !== 'function') return;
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

  // A form's fields shadow its properties (an <input name="id"> is form.id), so
  // elements are read through the prototypes' own functions.
  const attribute = Element.prototype.getAttribute;
  const matches = Element.prototype.matches;
  const elementsIn = Element.prototype.querySelectorAll;
  const markupOf = Object.getOwnPropertyDescriptor(Element.prototype, 'outerHTML').get;
  const styleGetters = [HTMLElement, SVGElement].map((kind) =>
    [kind, Object.getOwnPropertyDescriptor(kind.prototype, 'style').get]);
  const styleOf = (element) => {
    for (const [kind, get] of styleGetters) if (element instanceof kind) return get.call(element);
    return null;
  };
  const test = document.createDocumentFragment();
  const active = new Set();
  let selectors = '';

  const hide = (element) => {
    const style = styleOf(element);
    if (style && (style.getPropertyValue('display') !== 'none' ||
                  style.getPropertyPriority('display') !== 'important')) {
      style.setProperty('display', 'none', 'important');
    }
  };
  const hideIn = (list, root) => {
    if (matches.call(root, list)) hide(root);
    for (const element of elementsIn.call(root, list)) hide(element);
  };
  // Selectors the table gave that are new here and that the engine takes join the
  // list, and hide what they match in the whole document.
  const take = (found) => {
    if (!found) return;
    const fresh = found.split('\n').filter((selector) => {
      if (active.has(selector)) return false;
      active.add(selector);
      try { test.querySelector(selector); return true; } catch (e) { return false; }
    });
    if (!fresh.length) return;
    const added = fresh.join(',');
    selectors = selectors ? selectors + ',' + added : added;
    for (const element of document.querySelectorAll(added)) hide(element);
  };
  // The names an element took that were not asked for before here (pages that change
  // classes as they animate ask once per name).
  const asked = new Set();
  const newNamesOf = (element) => {
    const names = [];
    const add = (name) => { if (!asked.has(name)) { asked.add(name); names.push(name); } };
    const id = attribute.call(element, 'id');
    if (id) add('#' + id.toLowerCase());
    const classes = attribute.call(element, 'class');
    if (classes) for (const one of classes.split(/[ \t\n\f\r]+/)) if (one) add('.' + one.toLowerCase());
    return names.join(' ');
  };

  // What is added later, and elements whose names change.
  const observer = new MutationObserver((records) => {
    const before = selectors;
    for (const record of records) {
      if (record.type === 'childList') {
        for (const node of record.addedNodes) {
          if (node.nodeType !== Node.ELEMENT_NODE || !node.isConnected) continue;
          take(quoraltGenericHidingForMarkup(quoraltHidingTable, pageAddress, markupOf.call(node)));
          if (before) hideIn(before, node);
        }
      } else {
        const names = newNamesOf(record.target);
        if (names) take(quoraltGenericHidingSelectors(quoraltHidingTable, pageAddress, names));
        if (before && matches.call(record.target, before)) hide(record.target);
      }
    }
  });
  // The parsed document in one pass; what a page's script adds to it from then on.
  const start = () => {
    const root = document.documentElement;
    if (!root) return;
    take(quoraltGenericHidingForMarkup(quoraltHidingTable, pageAddress, markupOf.call(root)));
    observer.observe(document, { childList: true, subtree: true, attributes: true,
                                 attributeFilter: ['id', 'class'] });
  };
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start, { once: true });
  } else {
    start();
  }
})();
