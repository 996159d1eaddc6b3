#include "capture/ScrollWatch.h"

namespace quoralt {

const char ScrollWatchScript[] = R"JS((() => {
  const counts = {observers: 0, listeners: 0};
  Object.defineProperty(window, '__quoraltScrollWatch', {value: counts});
  const Observer = window.IntersectionObserver;
  if (Observer) {
    const observe = Observer.prototype.observe;
    Observer.prototype.observe = function (...args) { ++counts.observers; return observe.apply(this, args); };
  }
  const scrollTypes = new Set(['scroll', 'wheel', 'touchmove', 'mousewheel']);
  const listen = EventTarget.prototype.addEventListener;
  EventTarget.prototype.addEventListener = function (type, ...args) {
    if (scrollTypes.has(String(type).toLowerCase())) ++counts.listeners;
    return listen.call(this, type, ...args);
  };
})();)JS";

}  // namespace quoralt
