// Takes the element the context menu opening now was opened on as the chosen one.
// Answers "element hidden": 1 or 0, and the count of hidden elements.
(() => {
  const picker = window.__quoraltPicker;
  if (!picker) return '0 0';
  const menu = picker.menu;
  picker.menu = null;
  // A cancelled event opened no menu; the one opening now is not ours to name.
  let target = menu && !menu.event.defaultPrevented ? menu.target : null;
  if (target && target.nodeType !== Node.ELEMENT_NODE) target = target.parentElement;
  picker.chosen = target && target.isConnected ? target : null;
  return (picker.chosen ? 1 : 0) + ' ' + picker.hidden.length;
})()
