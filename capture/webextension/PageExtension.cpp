// The extension WebKit loads into every page process. It gives our script world
// what a script there cannot do by itself: run a snippet in the page's own world
// of the same frame (iframes included) and tell whether it came out true. The
// cookie pop-up rules need that to ask a consent manager's own programming interface.
// It also adds the headers the program handed over to every request of the page, and
// answers the generic element hiding's questions from the tables it was handed.
#include <webkit2/webkit-web-extension.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "capture/ProgramData.h"
#include "capture/webextension/GenericHidingTable.h"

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

// The generic hiding tables by name: the text as handed over, each read once per
// process at its first use, not in every document.
std::map<std::string, std::string> hidingTableTexts;
std::map<std::string, std::unique_ptr<quoralt::GenericHidingTable>> hidingTables;

const quoralt::GenericHidingTable* HidingTable(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    const auto read = hidingTables.find(name);
    if (read != hidingTables.end()) {
        return read->second.get();
    }
    const auto text = hidingTableTexts.find(name);
    if (text == hidingTableTexts.end()) {
        return nullptr;
    }
    auto table = std::make_unique<quoralt::GenericHidingTable>(text->second);
    hidingTableTexts.erase(text);
    return hidingTables.emplace(name, std::move(table)).first->second.get();
}

// Whether the table's exceptions turn generic hiding off on the page at address.
gboolean GenericHidingOff(const char* table, const char* address, gpointer) {
    const quoralt::GenericHidingTable* read = HidingTable(table);
    return read == nullptr || read->OffFor(address != nullptr ? address : "");
}

// The table's selectors for the names (".class" or "#id", separated by spaces) that
// hide on the page at address, one a line.
char* GenericHidingSelectors(const char* table, const char* address, const char* names, gpointer) {
    const quoralt::GenericHidingTable* read = HidingTable(table);
    if (read == nullptr || names == nullptr) {
        return g_strdup("");
    }
    return g_strdup(read->SelectorsFor(names, address != nullptr ? address : "").c_str());
}

// The same for the names the elements in markup (outerHTML) carry: a document's names
// are found here in one pass over its text, not element by element in script.
char* GenericHidingForMarkup(const char* table, const char* address, const char* markup, gpointer) {
    const quoralt::GenericHidingTable* read = HidingTable(table);
    if (read == nullptr || markup == nullptr) {
        return g_strdup("");
    }
    return g_strdup(read->SelectorsForMarkup(markup, address != nullptr ? address : "").c_str());
}

void AddFunction(JSCContext* context, const char* name, GCallback callback, GType returned, guint count) {
    JSCValue* function = jsc_value_new_function(context, name, callback, nullptr, nullptr, returned, count,
                                                G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    jsc_context_set_value(context, name, function);
    g_object_unref(function);
}

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
    JSCContext* ours = webkit_frame_get_js_context_for_script_world(frame, world);
    if (!hidingTableTexts.empty() || !hidingTables.empty()) {
        AddFunction(ours, "quoraltGenericHidingOff", G_CALLBACK(GenericHidingOff), G_TYPE_BOOLEAN, 2);
        AddFunction(ours, "quoraltGenericHidingSelectors", G_CALLBACK(GenericHidingSelectors), G_TYPE_STRING,
                    3);
        AddFunction(ours, "quoraltGenericHidingForMarkup", G_CALLBACK(GenericHidingForMarkup), G_TYPE_STRING,
                    3);
    }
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

void TakeHidingTables(const GVariant* userData) {
    auto* data = const_cast<GVariant*>(userData);
    if (data == nullptr || !g_variant_is_of_type(data, G_VARIANT_TYPE("a{sv}"))) {
        return;
    }
    GVariant* tables =
        g_variant_lookup_value(data, quoralt::PageExtensionHidingTables, G_VARIANT_TYPE("a{ss}"));
    if (tables == nullptr) {
        return;
    }
    GVariantIter iter;
    g_variant_iter_init(&iter, tables);
    const char* name = nullptr;
    const char* text = nullptr;
    while (g_variant_iter_next(&iter, "{&s&s}", &name, &text)) {
        hidingTableTexts[name] = text;
    }
    g_variant_unref(tables);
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
    TakeHidingTables(userData);
    if (!requestHeaders.empty()) {
        g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
    }
    // The world lives as long as the process; the program's user scripts run in the
    // world of the same name.
    WebKitScriptWorld* world = webkit_script_world_new_with_name(quoralt::OurScriptWorld);
    g_signal_connect(world, "window-object-cleared", G_CALLBACK(OnWindowObjectCleared), nullptr);
}
