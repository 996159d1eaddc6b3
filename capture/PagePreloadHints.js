// Run in the page's own world, the only place that sees its scripts at work; what it
// reports is a hint, never a size. A function of (watchRequests): answers whether the
// page's scripts watch the scroll (with no scroll watch, to be safe, yes); with
// watchRequests, it also wraps fetch and XMLHttpRequest so that each request the page
// makes from now on is told to our world as it starts and ends.
((watchRequests) => {
  const watch = window.__quoraltScrollWatch;
  const say = watch && watch.say ? watch.say : name => document.dispatchEvent(new Event(name));
  if (watchRequests && !window.__quoraltUnwrapRequests) {
    const pageFetch = window.fetch, pageSend = XMLHttpRequest.prototype.send;
    if (pageFetch) {
      window.fetch = function (...a) {
        say('quoralt-request-start');
        const done = () => say('quoralt-request-end');
        try { const p = pageFetch.apply(this, a); Promise.resolve(p).then(done, done); return p; }
        catch (e) { done(); throw e; }
      };
    }
    XMLHttpRequest.prototype.send = function (...a) {
      say('quoralt-request-start');
      this.addEventListener('loadend', () => say('quoralt-request-end'), {once: true});
      return pageSend.apply(this, a);
    };
    Object.defineProperty(window, '__quoraltUnwrapRequests', {configurable: true, value: () => {
      if (pageFetch) window.fetch = pageFetch;
      XMLHttpRequest.prototype.send = pageSend;
      delete window.__quoraltUnwrapRequests;
    }});
  }
  return String(!watch || watch.observers > 0 || watch.listeners > 0 || !!window.onscroll ||
                !!document.onscroll || !!(document.body && document.body.onscroll));
})
