#pragma once

namespace quoralt {

// A script that runs in every page's own world before the page's scripts and counts
// what could load content as the page is scrolled: intersection observers given a
// target, and scroll, wheel and touch-move listeners. The counts are in the page as
// window.__quoraltScrollWatch ({observers, listeners}); each new one is also told to
// our own world as a plain "quoralt-scroll-watched" event on the document. The page
// can forge or hide both, so they only hint whether the preload pass steps through the
// page a screen at a time; it is bounded either way.
const char* ScrollWatchScript();

// The name of that event.
extern const char ScrollWatchedEvent[];

}  // namespace quoralt
