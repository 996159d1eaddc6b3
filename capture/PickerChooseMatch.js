// Makes the index-th match of the selector the picker's chosen element, a function of
// (selector, index); answers the number of matches.
(selector, index) => {
  const picker = window.__quoraltPicker ||
      (window.__quoraltPicker = {menu: null, chosen: null, hidden: []});
  const matches = document.querySelectorAll(selector);
  picker.chosen = index < matches.length ? matches[index] : null;
  return String(matches.length);
}
