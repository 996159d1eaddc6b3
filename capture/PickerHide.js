// Hides the chosen element, keeping its own visibility to put back; answers "hidden",
// or "gone" when it has left the document.
(() => {
  const picker = window.__quoraltPicker;
  const element = picker && picker.chosen;
  if (!element || !element.isConnected) return 'gone';
  if (!picker.hidden.some(entry => entry.element === element)) {
    picker.hidden.push({element, value: element.style.getPropertyValue('visibility'),
                        priority: element.style.getPropertyPriority('visibility')});
  }
  element.style.setProperty('visibility', 'hidden', 'important');
  return 'hidden';
})()
