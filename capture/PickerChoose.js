// Makes the first match of the selector the chosen element, a function of (selector).
// Answers "chosen" or "none". A document loaded before the listener has no picker yet.
(selector) => {
  const picker = window.__quoraltPicker ||
      (window.__quoraltPicker = {menu: null, chosen: null, hidden: []});
  picker.chosen = document.querySelector(selector);
  return picker.chosen ? 'chosen' : 'none';
}
