// Index of the first selector the browser cannot take, or -1: a function of a list of
// [selector, rule] pairs. Each must parse as a selector and, with the declaration it is
// used with, make exactly one rule of one declaration: a comment or string that runs on
// past the selector would swallow the rules after it.
((list) => {
  for (let i = 0; i < list.length; ++i) {
    const [selector, rule] = list[i];
    try {
      document.createDocumentFragment().querySelector(selector);
    } catch (e) {
      return i;
    }
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(rule);
    if (sheet.cssRules.length !== 1 || !sheet.cssRules[0].style || sheet.cssRules[0].style.length !== 1) {
      return i;
    }
  }
  return -1;
})
