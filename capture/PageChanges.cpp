#include "capture/PageChanges.h"

#include <gtk/gtk.h>
#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>

#include "base/Error.h"
#include "base/JsonString.h"
#include "capture/MainLoopWait.h"
#include "capture/PageClickScript.h"
#include "capture/PageSelectorCheckScript.h"
#include "capture/ProgramData.h"
#include "capture/WebBrowser.h"

namespace quoralt {
namespace {

constexpr char HideDeclaration[] = "visibility:hidden !important";
constexpr char RemoveDeclaration[] = "display:none !important";

// Every animation runs once, at once: with no duration and no delay it is over as it
// starts and leaves the element as the page has it after the animation's end (the last
// keyframe where the page keeps it with a fill mode, else the element's own style).
// Transitions jump to their new value.
constexpr char StoppedAnimations[] =
    "*,*::before,*::after{"
    "animation-duration:0s !important;animation-delay:0s !important;"
    "animation-iteration-count:1 !important;"
    "transition-duration:0s !important;transition-delay:0s !important}\n";

// How long the page has to react to a click: requests it starts end within it.
constexpr std::chrono::milliseconds ClickSettle{1000};
// After a click, how long no request may be open before the page counts as settled.
constexpr std::chrono::milliseconds ClickQuiet{100};
// Beyond its own time, how long a click's wait may take to answer.
constexpr std::chrono::milliseconds AnswerGrace{1000};
// Loading the empty page for the selector check.
constexpr std::chrono::milliseconds EmptyPageWait{10000};

std::string Rule(const std::string& selector, const char* declaration) {
    return selector + "{" + declaration + "}\n";
}

// A user style sheet: its !important declarations beat all of the page's, the page's
// own !important ones and inline styles included.
std::string UserRules(const PageChanges& changes) {
    std::string rules;
    for (const std::string& selector : changes.HideElements) {
        rules += Rule(selector, HideDeclaration);
    }
    for (const std::string& selector : changes.RemoveElements) {
        rules += Rule(selector, RemoveDeclaration);
    }
    if (changes.DisableAnimations) {
        rules += StoppedAnimations;
    }
    return rules;
}

void AddStyleSheet(WebBrowser& browser, const std::string& source, WebKitUserStyleLevel level) {
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, level, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(browser.View()),
                                                sheet);
    webkit_user_style_sheet_unref(sheet);
}

// A style sheet the document adopts as it starts: it comes after the page's own sheets,
// so its rules win where they tie with the page's, as those of a style element added
// at the end would. (A user style sheet of either level loses those ties: measured.)
// The same CSS is also installed as an author style sheet, which holds should the page
// replace the document's adopted sheets, and which alone takes @import rules.
void AddAdoptedStyleSheet(WebBrowser& browser, const std::string& css) {
    const std::string source =
        "(() => { const sheet = new CSSStyleSheet(); sheet.replaceSync(" + ScriptString(css) +
        "); document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet]; })();";
    WebKitUserScript* script = webkit_user_script_new_for_world(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        OurScriptWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(browser.View()), script);
    webkit_user_script_unref(script);
}

// Notes the browser's next completed document for as long as it lives.
class DocumentArrival {
public:
    explicit DocumentArrival(WebBrowser& browser)
        : connection_(
              browser.signal_document_complete().connect([this](const std::string&) { arrived_ = true; })) {}
    ~DocumentArrival() { connection_.disconnect(); }
    DocumentArrival(const DocumentArrival&) = delete;
    DocumentArrival& operator=(const DocumentArrival&) = delete;

    bool Arrived() const { return arrived_; }

private:
    bool arrived_ = false;
    sigc::connection connection_;
};

void LoadEmptyPage(WebBrowser& browser) {
    const DocumentArrival arrival(browser);
    browser.Navigate("about:blank");
    if (!RunMainLoopUntil([&] { return arrival.Arrived(); }, browser.Bound().Cap(EmptyPageWait))) {
        throw Error("The browser did not load an empty page to check the selectors", ErrorKind::Browser);
    }
}

std::chrono::milliseconds LeftOf(std::chrono::steady_clock::time_point end) {
    return std::max(std::chrono::milliseconds::zero(), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           end - std::chrono::steady_clock::now()));
}

// A click that leads to another page (a link, a form, a reload) is done when that page
// has loaded; the next steps act on it.
void Click(WebBrowser& browser, const std::string& selector, std::chrono::steady_clock::time_point end) {
    const std::chrono::milliseconds settle = std::min(ClickSettle, LeftOf(end));
    const std::string script = "return (" + std::string(PageClickScript) + ")(" + ScriptString(selector) +
                               ", " + std::to_string(settle.count()) + ", " +
                               std::to_string(ClickQuiet.count()) + ");";
    const DocumentArrival arrival(browser);
    std::string answer;
    try {
        answer = browser.CallAsyncScript(script, settle + AnswerGrace);
    } catch (const Error& error) {
        throw Error("Clicking \"" + selector + "\" failed: " + error.what(), error.Kind());
    }
    if (answer == "leaving" &&
        !RunMainLoopUntil([&] { return arrival.Arrived(); }, browser.Bound().Cap(LeftOf(end)))) {
        throw Error("Clicking \"" + selector + "\" led to a page that did not load in time",
                    ErrorKind::Browser);
    }
}

}  // namespace

std::string ScriptString(const std::string& text) { return JsonString(text); }

bool HasPageActions(const PageChanges& changes) {
    return !changes.ClickElements.empty() || !changes.Script.empty();
}

void ApplyColourPreferences(const PageChanges& changes) {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) {
        throw Error("GTK is not initialised, so the page's colour and motion preferences cannot be set",
                    ErrorKind::WrongState);
    }
    g_object_set(settings, "gtk-application-prefer-dark-theme", changes.DarkMode ? TRUE : FALSE,
                 "gtk-enable-animations", changes.DisableAnimations ? FALSE : TRUE, nullptr);
}

std::optional<std::string> FirstBadSelector(WebBrowser& browser, const PageChanges& changes) {
    std::vector<std::pair<std::string, std::string>> checks;
    for (const std::string& selector : changes.HideElements) {
        checks.emplace_back(selector, Rule(selector, HideDeclaration));
    }
    for (const std::string& selector : changes.RemoveElements) {
        checks.emplace_back(selector, Rule(selector, RemoveDeclaration));
    }
    for (const std::string& selector : changes.ClickElements) {
        checks.emplace_back(selector, Rule(selector, RemoveDeclaration));
    }
    if (checks.empty()) {
        return std::nullopt;
    }
    std::string list = "[";
    for (const auto& [selector, rule] : checks) {
        list += "[" + ScriptString(selector) + "," + ScriptString(rule) + "],";
    }
    list += "]";
    LoadEmptyPage(browser);
    const std::string answer =
        browser.EvaluateInOurWorld(std::string(PageSelectorCheckScript) + "(" + list + ")");
    int index = -1;
    if (std::sscanf(answer.c_str(), "%d", &index) != 1 || index >= static_cast<int>(checks.size())) {
        throw Error("The browser gave no answer on the selectors: " + answer, ErrorKind::Browser);
    }
    if (index < 0) {
        return std::nullopt;
    }
    return checks[static_cast<std::size_t>(index)].first;
}

void InstallPageStyles(WebBrowser& browser, const PageChanges& changes) {
    if (!changes.Style.empty()) {
        AddStyleSheet(browser, changes.Style, WEBKIT_USER_STYLE_LEVEL_AUTHOR);
        AddAdoptedStyleSheet(browser, changes.Style);
    }
    const std::string rules = UserRules(changes);
    if (!rules.empty()) {
        AddStyleSheet(browser, rules, WEBKIT_USER_STYLE_LEVEL_USER);
    }
}

void RunPageActions(WebBrowser& browser, const PageChanges& changes, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (const std::string& selector : changes.ClickElements) {
        Click(browser, selector, end);
    }
    if (changes.Script.empty()) {
        return;
    }
    try {
        browser.CallAsyncScript(changes.Script, LeftOf(end));
    } catch (const Error& error) {
        if (LeftOf(end) == std::chrono::milliseconds::zero() || browser.DeadlinePassed()) {
            throw Error("The script did not end in the page's time", ErrorKind::Browser);
        }
        // WebKit's word for a promise that nothing refers to any more: it can never settle.
        if (std::string(error.what()).find("no longer reachable") != std::string::npos) {
            throw Error("The script did not end: its promise can never settle", ErrorKind::Browser);
        }
        throw Error(std::string("The script failed: ") + error.what(), error.Kind());
    }
}

}  // namespace quoralt
