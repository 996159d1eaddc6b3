// The extension WebKit loads into every page process. It gives our script world
// what a script there cannot do by itself: run a snippet in the page's own world
// of the same frame (iframes included) and tell whether it came out true. The
// cookie pop-up rules need that to ask a consent manager's own programming interface.
#include <webkit2/webkit-web-extension.h>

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

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
    // The world lives as long as the process; the program's user scripts run in the
    // world of the same name.
    WebKitScriptWorld* world = webkit_script_world_new_with_name(quoralt::OurScriptWorld);
    g_signal_connect(world, "window-object-cleared", G_CALLBACK(OnWindowObjectCleared), nullptr);
}
