// The extension WebKit loads into every page process. It gives our script world
// what a script there cannot do by itself: run a snippet in the page's own world
// of the same frame (iframes included) and tell whether it came out true. The
// cookie pop-up rules need that to ask a consent manager's own programming interface.
// It also adds the headers the program handed over to every request of the page.
#include <webkit2/webkit-web-extension.h>

#include <string>
#include <utility>
#include <vector>

#include "capture/ProgramData.h"

namespace {

// The frame a world's function belongs to; it may go away before the function does.
struct FrameLink {
    GWeakRef Frame;
};

void ForgetFrame(gpointer data) {
    auto* link = static_cast<FrameLink*>(data);
    g_weak_ref_clear(&link->Frame);
    delete link;
}

// Runs code in the page's world of the frame; false when it throws or the frame is gone.
gboolean EvaluateInPageWorld(const char* code, gpointer data) {
    auto* link = static_cast<FrameLink*>(data);
    auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&link->Frame));
    if (frame == nullptr || code == nullptr) {
        return FALSE;
    }
    JSCContext* page = webkit_frame_get_js_context(frame);
    JSCValue* result = jsc_context_evaluate(page, code, -1);
    gboolean truthy = FALSE;
    if (jsc_context_get_exception(page) != nullptr) {
        jsc_context_clear_exception(page);
    } else if (result != nullptr) {
        truthy = jsc_value_to_boolean(result);
    }
    if (result != nullptr) {
        g_object_unref(result);
    }
    g_object_unref(page);
    g_object_unref(frame);
    return truthy;
}

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
    JSCContext* ours = webkit_frame_get_js_context_for_script_world(frame, world);
    auto* link = new FrameLink;
    g_weak_ref_init(&link->Frame, frame);
    JSCValue* function =
        jsc_value_new_function(ours, "quoraltEvaluateInPage", G_CALLBACK(EvaluateInPageWorld), link,
                               ForgetFrame, G_TYPE_BOOLEAN, 1, G_TYPE_STRING);
    jsc_context_set_value(ours, "quoraltEvaluateInPage", function);
    g_object_unref(function);
    g_object_unref(ours);
}

// Names and values, the same for every page of this process; empty in the window.
std::vector<std::pair<std::string, std::string>> requestHeaders;

void TakeRequestHeaders(const GVariant* userData) {
    auto* data = const_cast<GVariant*>(userData);
    if (data == nullptr || !g_variant_is_of_type(data, G_VARIANT_TYPE("a{sv}"))) {
        return;
    }
    GVariant* pairs =
        g_variant_lookup_value(data, quoralt::PageExtensionRequestHeaders, G_VARIANT_TYPE("a(ss)"));
    if (pairs == nullptr) {
        return;
    }
    GVariantIter iter;
    g_variant_iter_init(&iter, pairs);
    const char* name = nullptr;
    const char* value = nullptr;
    while (g_variant_iter_next(&iter, "(&s&s)", &name, &value)) {
        requestHeaders.emplace_back(name, value);
    }
    g_variant_unref(pairs);
}

// Every request of the page passes here before it goes out, redirects included.
gboolean OnSendRequest(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
    // Requests that are no HTTP (data:, file:) have no headers.
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    if (headers != nullptr) {
        for (const auto& [name, value] : requestHeaders) {
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
        }
    }
    return FALSE;
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "send-request", G_CALLBACK(OnSendRequest), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* userData) {
    TakeRequestHeaders(userData);
    if (!requestHeaders.empty()) {
        g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
    }
    // The world lives as long as the process; the program's user scripts run in the
    // world of the same name.
    WebKitScriptWorld* world = webkit_script_world_new_with_name(quoralt::OurScriptWorld);
    g_signal_connect(world, "window-object-cleared", G_CALLBACK(OnWindowObjectCleared), nullptr);
}
