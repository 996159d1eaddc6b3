#pragma once

namespace quoralt {

// A script that runs in every page before the page's own scripts and counts what
// could load content as the page is scrolled: intersection observers given a
// target, and scroll, wheel and touch-move listeners. The counts are in the page
// as window.__quoraltScrollWatch ({observers, listeners}). The preload pass steps
// through the page a screen at a time only when something watches the scroll.
extern const char ScrollWatchScript[];

}  // namespace quoralt
