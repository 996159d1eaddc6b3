// Whether the document holds a pop-up that is hidden as a known one.
(window.quoraltKnownPopups || []).some((selector) => {
  try { return document.querySelector(selector) !== null; } catch (e) { return false; }
})
