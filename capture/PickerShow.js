// Shows the hidden elements again: puts back what each element's own style said, last
// hidden first. Answers how many there were.
(() => {
  const picker = window.__quoraltPicker;
  if (!picker) return 0;
  const hidden = picker.hidden;
  picker.hidden = [];
  for (const entry of hidden.reverse()) {
    if (entry.value) entry.element.style.setProperty('visibility', entry.value, entry.priority);
    else entry.element.style.removeProperty('visibility');
  }
  return hidden.length;
})()
