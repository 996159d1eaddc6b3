/*
 * Sets a web view's user agent and puts cookies into the cookie manager of its context, returning
 * only when each add has been answered. The adds are asynchronous: OnCookieAdded counts the
 * answers down in a shared Additions while PrepareBrowserIdentity runs the main loop. A refusal or
 * a timeout ends in an Error.
 */
#include "capture/BrowserIdentity.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "base/Error.h"
#include "capture/MainLoopWait.h"

namespace quoralt {
namespace {

// Heap state of the cookies being added: a late answer writes into live memory.
struct Additions {
    int Pending = 0;
    // Keeps the first refusal only; later ones do not overwrite it.
    std::string Failure;
};

// Owns the heap-allocated handle passed as data and deletes it on return, which drops this
// request's share of the Additions.
void OnCookieAdded(GObject* manager, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<Additions>> state(static_cast<std::shared_ptr<Additions>*>(data));
    GError* error = nullptr;
    if (!webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error)) {
        if ((*state)->Failure.empty()) (*state)->Failure = error != nullptr ? error->message : "refused";
        g_clear_error(&error);
    }
    // Counted down after a refusal too, otherwise the wait would run to its time limit instead of
    // reporting the failure.
    --(*state)->Pending;
}

SoupCookie* NewSoupCookie(const CookieEntry& entry) {
    SoupCookie* cookie = soup_cookie_new(entry.Name.c_str(), entry.Value.c_str(), entry.Domain.c_str(),
                                         entry.Path.c_str(), -1);
    soup_cookie_set_secure(cookie, entry.Secure);
    soup_cookie_set_http_only(cookie, entry.HttpOnly);
    // The -1 above makes a session cookie. It stays one when Expires is zero or negative, or lies
    // outside what GDateTime can represent.
    if (entry.Expires > 0) {
        GDateTime* expires = g_date_time_new_from_unix_utc(entry.Expires);
        if (expires != nullptr) {
            soup_cookie_set_expires(cookie, expires);
            g_date_time_unref(expires);
        }
    }
    return cookie;
}

}  // namespace

void PrepareBrowserIdentity(WebBrowser& browser, const std::string& userAgent,
                            const std::vector<CookieEntry>& cookies) {
    WebKitWebView* view = browser.View();
    if (!userAgent.empty()) {
        webkit_settings_set_user_agent(webkit_web_view_get_settings(view), userAgent.c_str());
    }
    if (cookies.empty()) return;
    WebKitCookieManager* manager = webkit_web_context_get_cookie_manager(webkit_web_view_get_context(view));
    auto state = std::make_shared<Additions>();
    for (const CookieEntry& entry : cookies) {
        SoupCookie* cookie = NewSoupCookie(entry);
        ++state->Pending;
        // Each request gets its own handle, so the state outlives this function if the wait below
        // gives up first.
        webkit_cookie_manager_add_cookie(manager, cookie, nullptr, OnCookieAdded,
                                         new std::shared_ptr<Additions>(state));
        soup_cookie_free(cookie);
    }
    // The answers arrive through the main loop, so it has to run here. The ten seconds cover all
    // cookies together.
    if (!RunMainLoopUntil([&] { return state->Pending == 0; }, std::chrono::seconds(10))) {
        throw Error("the browser did not take the cookies within 10 seconds");
    }
    if (!state->Failure.empty()) {
        throw Error("the browser refused a cookie: " + state->Failure);
    }
}

}  // namespace quoralt
