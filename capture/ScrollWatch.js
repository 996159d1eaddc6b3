// Runs in every page's own world before the page's scripts and counts what could load
// content as the page is scrolled (see ScrollWatch.h).
(() => {
  const counts = {observers: 0, listeners: 0};
  Object.defineProperty(window, '__quoraltScrollWatch', {value: counts});
  // Taken before the page's scripts can replace them.
  const dispatch = EventTarget.prototype.dispatchEvent, PlainEvent = Event;
  const say = name => { try { dispatch.call(document, new PlainEvent(name)); } catch (e) {} };
  const tell = () => say('quoralt-scroll-watched');
  // For the preload's request watch, which is installed later.
  Object.defineProperty(counts, 'say', {value: say});
  const Observer = window.IntersectionObserver;
  if (Observer) {
    const observe = Observer.prototype.observe;
    Observer.prototype.observe = function (...args) { ++counts.observers; tell(); return observe.apply(this, args); };
  }
  const scrollTypes = new Set(['scroll', 'wheel', 'touchmove', 'mousewheel']);
  const listen = EventTarget.prototype.addEventListener;
  EventTarget.prototype.addEventListener = function (type, ...args) {
    if (scrollTypes.has(String(type).toLowerCase())) { ++counts.listeners; tell(); }
    return listen.call(this, type, ...args);
  };
})();
