#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quoralt {

class WebBrowser;

// What the user changes on every page before it is captured. Selectors are CSS
// selectors; they act on the page's own document, not inside its frames.
struct PageChanges {
    // Hidden with their space kept (visibility), or taken out of the layout (display).
    std::vector<std::string> HideElements, RemoveElements;
    // CSS that applies from each document's start; a script run after each load as the
    // body of an async function (it may await, and a promise it returns is awaited).
    std::string Style, Script;
    // After each load, the first element each selector matches is clicked, in this order.
    std::vector<std::string> ClickElements;
    // Animations and transitions end at once, and the page sees prefers-reduced-motion: reduce.
    bool DisableAnimations = false;
    // The page sees prefers-color-scheme: dark.
    bool DarkMode = false;
};

// text as a JavaScript string literal, for text of the user's put into our scripts: the
// JSON string of base/JsonString.h, which every JavaScript engine reads.
std::string ScriptString(const std::string& text);

// Whether there is anything for RunPageActions to do.
bool HasPageActions(const PageChanges& changes);

// Sets the two GTK settings of this process that WebKit tells pages as
// prefers-color-scheme and prefers-reduced-motion: dark only with DarkMode, reduced
// motion only with DisableAnimations, whatever the desktop says, so that a capture
// does not depend on it. Needs an initialised GTK; call it before the first browser
// is made. Throws Error without GTK.
void ApplyColourPreferences(const PageChanges& changes);

// The first selector of changes that does not parse, as given; nullopt when all do or
// there are none. The browser's own parser decides: it loads an empty page for it, so
// call this before the first address. A selector that matches nothing parses. Throws
// Error when the browser cannot answer.
std::optional<std::string> FirstBadSelector(WebBrowser& browser, const PageChanges& changes);

// Installs the style sheets of changes (the user's CSS, the hidden and removed
// elements, stopped animations) into the browser for every document loaded from now
// on. Call once, before the first address, with selectors FirstBadSelector passed: one
// that does not parse could spoil the rules after it.
void InstallPageStyles(WebBrowser& browser, const PageChanges& changes);

// After a page has loaded: clicks the elements, then runs the script, all within limit
// (and the browser's wait bound). After each click the page has a moment to react
// (requests it started end, at most a second). A selector that matches nothing is
// passed over. Throws Error naming the script's own error when it throws or its
// promise is rejected, and when the script or a click does not end within limit.
void RunPageActions(WebBrowser& browser, const PageChanges& changes, std::chrono::milliseconds limit);

}  // namespace quoralt
