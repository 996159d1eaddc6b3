// Notes the target of each context menu the user opens, before the page sees the event.
// Everything lives in window.__quoraltPicker of our world, one per document.
(() => {
  if (window.__quoraltPicker) return;
  const picker = window.__quoraltPicker = {menu: null, chosen: null, hidden: []};
  addEventListener('contextmenu', event => {
    // Events the page dispatches itself open no menu and must not choose for it.
    if (event.isTrusted) picker.menu = {target: event.composedPath()[0], event};
  }, true);
})();
