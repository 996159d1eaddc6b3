// The selectors of the known cookie pop-ups that hold on every site, one a line: those
// of the rules (rulesText) that name no site, and those the engine's own rules for the
// big consent managers carry in its code (engineText; an array that is no plain JSON,
// such as one built from a variable, is left out). The program hides them by a user
// style sheet from the start of every page and looks for them before the capture.
(() => {
  const selectors = JSON.parse(rulesText).autoconsent
    .filter((rule) => Array.isArray(rule.prehideSelectors) && !(rule.runContext && rule.runContext.urlPattern))
    .flatMap((rule) => rule.prehideSelectors);
  const inCode = /prehideSelectors(?:\s*=\s*|\(\)\s*\{\s*return\s*)(\[[^\]]*\])/g;
  for (const found of engineText.matchAll(inCode)) {
    try { selectors.push(...JSON.parse(found[1])); } catch (e) { /* not plain JSON */ }
  }
  return [...new Set(selectors)]
    .filter((selector) => typeof selector === 'string' && selector.trim() && !/[{}\n\r]/.test(selector))
    .join('\n');
})()
