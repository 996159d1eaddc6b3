#include "capture/HiddenBrowser.h"

#include <webkit2/webkit2.h>

#include "base/Error.h"
#include "capture/MainLoopWait.h"
#include "capture/ProgramData.h"

namespace quoralt {

struct HiddenBrowser::Answers {
    static gboolean ScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
        // Leaving the page is allowed; every other question is answered "no".
        const bool leaving =
            webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
        if (leaving || webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
            webkit_script_dialog_confirm_set_confirmed(dialog, leaving);
        }
        return TRUE;
    }
    static gboolean Permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
        webkit_permission_request_deny(request);
        return TRUE;
    }
    static gboolean FileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
        webkit_file_chooser_request_cancel(request);
        return TRUE;
    }
    static gboolean Print(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }
};

namespace {

// Our page-process extension adds the headers to every request of every page. They
// are handed over as the extension's initialization data, not by a message: each page
// process has them from its start, before its first request goes out, and nothing has
// to be sent again to the fresh process a later page gets.
void GiveHeadersToPages(WebKitWebView* view, const std::vector<HttpHeader>& headers) {
    GVariantBuilder pairs;
    g_variant_builder_init(&pairs, G_VARIANT_TYPE("a(ss)"));
    for (const HttpHeader& header : headers) {
        g_variant_builder_add(&pairs, "(ss)", header.Name.c_str(), header.Value.c_str());
    }
    GVariantBuilder data;
    g_variant_builder_init(&data, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&data, "{sv}", PageExtensionRequestHeaders, g_variant_builder_end(&pairs));
    webkit_web_context_set_web_extensions_initialization_user_data(webkit_web_view_get_context(view),
                                                                   g_variant_builder_end(&data));
}

}  // namespace

HiddenBrowser::HiddenBrowser(int width, int height, const ServerContact& contact, bool confined)
    : browser_("about:blank", SiteDataStore{SiteDataStore::Kind::Private, {}, confined}) {
    WebKitWebView* webView = browser_.View();
    if (!contact.Headers.empty()) {
        GiveHeadersToPages(webView, contact.Headers);
    }
    if (contact.AcceptAnyCertificate) {
        webkit_website_data_manager_set_tls_errors_policy(webkit_web_view_get_website_data_manager(webView),
                                                          WEBKIT_TLS_ERRORS_POLICY_IGNORE);
    }
    g_signal_connect(webView, "script-dialog", G_CALLBACK(&Answers::ScriptDialog), nullptr);
    g_signal_connect(webView, "permission-request", G_CALLBACK(&Answers::Permission), nullptr);
    g_signal_connect(webView, "run-file-chooser", G_CALLBACK(&Answers::FileChooser), nullptr);
    g_signal_connect(webView, "print", G_CALLBACK(&Answers::Print), nullptr);
    // Nobody sees this view, and the capture is the engine's own drawing of the
    // document either way. Without composited layers and the GL stack behind them,
    // the page process needs about 50 MB less and a large capture's peak about 70 MB less.
    browser_.SetCompositedLayers(false);

    Gtk::Widget& view = browser_.Widget();
    view.set_size_request(width, height);
    window_.add(view);
    // A view that was never shown has no viewport and cannot be captured.
    window_.show_all();
    const bool sized = RunMainLoopUntil(
        [&] { return view.get_allocated_width() == width && view.get_allocated_height() == height; },
        std::chrono::seconds(10));
    if (!sized) {
        throw Error("The browser view did not get its size of " + std::to_string(width) + "x" +
                    std::to_string(height) + " pixels");
    }
}

HiddenBrowser::~HiddenBrowser() { window_.remove(); }

}  // namespace quoralt
