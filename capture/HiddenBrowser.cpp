#include "capture/HiddenBrowser.h"

#include <webkit2/webkit2.h>

#include "base/Error.h"
#include "capture/MainLoopWait.h"
#include "capture/PageProcessData.h"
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
    // Handled, so the view's own drawing does not run.
    static gboolean SkipDraw(GtkWidget*, cairo_t*, gpointer) { return TRUE; }
};

HiddenBrowser::HiddenBrowser(int width, int height, const ServerContact& contact, bool confined)
    : browser_("about:blank", SiteDataStore{SiteDataStore::Kind::Private, {}, confined}) {
    WebKitWebView* webView = browser_.View();
    if (!contact.Headers.empty()) {
        // Every request of the page carries them: our page-process extension adds them.
        GiveDataToPageProcesses(webkit_web_view_get_context(webView), contact.Headers);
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

    // While the page process starts, a draw of the view waits up to half a second for
    // its first picture, and the starting process waits on us in turn. Nobody sees
    // these draws (captures are the engine's own snapshots), so none runs until the
    // first page is there.
    const gulong skipDraws = g_signal_connect(webView, "draw", G_CALLBACK(&Answers::SkipDraw), nullptr);
    firstPage_ = browser_.signal_document_complete().connect([this, skipDraws](const std::string&) {
        firstPageArrived_ = true;
        g_signal_handler_disconnect(browser_.View(), skipDraws);
        firstPage_.disconnect();
    });
    window_.add(browser_.Widget());
    // A view that was never shown has no viewport and cannot be captured.
    window_.show_all();
    Resize(width, height);
}

void HiddenBrowser::Resize(int width, int height) {
    Gtk::Widget& view = browser_.Widget();
    const auto sized = [&] {
        return view.get_allocated_width() == width && view.get_allocated_height() == height;
    };
    // The offscreen window takes the size its child asks for.
    view.set_size_request(width, height);
    if (!RunMainLoopUntil(sized, std::chrono::seconds(10))) {
        throw Error("The browser view did not get its size of " + std::to_string(width) + "x" +
                    std::to_string(height) + " pixels");
    }
}

HiddenBrowser::~HiddenBrowser() {
    firstPage_.disconnect();
    window_.remove();
}

void HiddenBrowser::StartPageProcess() {
    browser_.Navigate("about:blank");
    // The engine starts the process from its main loop: let it, before the caller
    // goes on with work of its own.
    for (int turn = 0; turn < 100 && g_main_context_iteration(nullptr, FALSE); ++turn) {
    }
}

bool HiddenBrowser::AwaitFirstPage(std::chrono::milliseconds limit) {
    return RunMainLoopUntil([&] { return firstPageArrived_; }, limit);
}

}  // namespace quoralt
