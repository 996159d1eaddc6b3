#include "capture/WebBrowser.h"

#include <webkit2/webkit2.h>

#include <deque>
#include <exception>

#include "capture/AddressCompletion.h"
#include "capture/LoadEventMapper.h"
#include "capture/MainLoopWait.h"
#include "capture/WebKitDocument.h"
#include "image/Error.h"

namespace quoralt {

namespace {

// Heap state of one asynchronous call. The callback owns a reference, so a
// call that answers after its wait gave up writes into live memory.
template <typename Result>
struct AsyncState {
    bool Done = false;
    Result Value{};
    std::string Failure;
};

std::string TakeMessage(GError* error) {
    std::string message = error != nullptr && error->message != nullptr ? error->message : "Unknown error";
    if (error != nullptr) {
        g_error_free(error);
    }
    return message;
}

// WebKit shows its own error page for every failure except these.
bool WebKitShowsErrorPage(const GError* error) {
    return !(g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
             g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
             g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD));
}

std::string EscapeHtml(const std::string& text) {
    std::unique_ptr<char, decltype(&g_free)> escaped(g_markup_escape_text(text.c_str(), -1), &g_free);
    return escaped.get();
}

}  // namespace

struct WebBrowser::Impl : public PageAccess, public std::enable_shared_from_this<WebBrowser::Impl> {
    std::string HomeAddress;
    WebKitWebView* View = nullptr;
    Gtk::Widget* Widget = nullptr;
    bool Closed = false;

    sigc::signal<void()> DownloadBegin;
    sigc::signal<void()> DownloadComplete;
    sigc::signal<void(const std::string&)> DocumentComplete;

    LoadEventMapper Mapper;
    std::deque<BrowserEvent> Pending;
    guint FlushSource = 0;

    bool Waiting = false;
    int LockDepth = 0;
    GdkWindow* FrozenWindow = nullptr;
    std::uint64_t Generation = 0;

    bool Busy() const { return Waiting || LockDepth > 0; }

    // Browser events --------------------------------------------------------

    void Enqueue(const std::vector<BrowserEvent>& events) {
        Pending.insert(Pending.end(), events.begin(), events.end());
        ScheduleFlush();
    }

    void ScheduleFlush() {
        if (Closed || Busy() || Pending.empty() || FlushSource != 0) {
            return;
        }
        FlushSource = g_idle_add(&Impl::OnFlush, this);
    }

    static gboolean OnFlush(gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        // A handler may destroy the browser; keep this state alive until we return.
        std::shared_ptr<Impl> self = impl->shared_from_this();
        if (impl->Closed || impl->Busy() || impl->Pending.empty()) {
            impl->FlushSource = 0;
            return G_SOURCE_REMOVE;
        }
        BrowserEvent event = std::move(impl->Pending.front());
        impl->Pending.pop_front();
        impl->Deliver(event);
        if (!impl->Closed && !impl->Busy() && !impl->Pending.empty()) {
            return G_SOURCE_CONTINUE;
        }
        impl->FlushSource = 0;
        return G_SOURCE_REMOVE;
    }

    void Deliver(const BrowserEvent& event) {
        // Handlers report their own failures; nothing may unwind into GLib.
        try {
            switch (event.Kind) {
                case BrowserEventKind::DownloadBegin:
                    DownloadBegin.emit();
                    break;
                case BrowserEventKind::DownloadComplete:
                    DownloadComplete.emit();
                    break;
                case BrowserEventKind::DocumentComplete:
                    DocumentComplete.emit(event.Url);
                    break;
            }
        } catch (const std::exception& failure) {
            g_warning("Browser event handler failed: %s", failure.what());
        } catch (...) {
            g_warning("Browser event handler failed");
        }
    }

    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent step, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        const char* uri = webkit_web_view_get_uri(view);
        const std::string address = uri != nullptr ? uri : "";
        switch (step) {
            case WEBKIT_LOAD_STARTED:
                impl->Enqueue(impl->Mapper.Started(address));
                break;
            case WEBKIT_LOAD_REDIRECTED:
                break;
            case WEBKIT_LOAD_COMMITTED:
                ++impl->Generation;
                impl->Enqueue(impl->Mapper.Committed());
                break;
            case WEBKIT_LOAD_FINISHED: {
                LoadEventMapper::FinishOutcome outcome = impl->Mapper.Finished(address);
                impl->Enqueue(outcome.Events);
                if (outcome.ShowBlockedPageFor) {
                    impl->ShowBlockedPage(*outcome.ShowBlockedPageFor);
                }
                break;
            }
        }
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
        static_cast<Impl*>(data)->Mapper.Failed(WebKitShowsErrorPage(error));
        return FALSE;  // let WebKit show its error page
    }

    void ShowBlockedPage(const std::string& address) {
        const std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + EscapeHtml(address) +
                                 "</title></head><body><h1>This page cannot be shown</h1><p>The address " +
                                 EscapeHtml(address) + " is not allowed.</p></body></html>";
        webkit_web_view_load_alternate_html(View, html.c_str(), address.c_str(), nullptr);
    }

    // Synchronous calls -----------------------------------------------------

    class WaitScope {
    public:
        explicit WaitScope(Impl& impl) : impl_(impl) {
            if (impl_.Closed) {
                throw Error("The browser has been closed");
            }
            if (impl_.Waiting) {
                throw Error("The browser is busy");
            }
            impl_.Waiting = true;
        }
        ~WaitScope() {
            impl_.Waiting = false;
            impl_.ScheduleFlush();
        }
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

    private:
        Impl& impl_;
    };

    template <typename Result, typename Start>
    Result Await(Start start, std::chrono::milliseconds limit, const char* what) {
        // A handler run inside the wait may destroy the browser; this state stays until we return.
        std::shared_ptr<Impl> self = shared_from_this();
        WaitScope scope(*this);
        auto state = std::make_shared<AsyncState<Result>>();
        GCancellable* cancellable = g_cancellable_new();
        start(cancellable, new std::shared_ptr<AsyncState<Result>>(state));
        const bool answered = RunMainLoopUntil([&] { return state->Done; }, limit);
        if (!answered) {
            g_cancellable_cancel(cancellable);
        }
        g_object_unref(cancellable);
        if (Closed) {
            throw Error("The browser has been closed");
        }
        if (!answered) {
            throw Error(std::string("The page did not answer in time (") + what + ")");
        }
        if (!state->Failure.empty()) {
            throw Error(state->Failure);
        }
        return std::move(state->Value);
    }

    static void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<AsyncState<std::string>>> holder(
            static_cast<std::shared_ptr<AsyncState<std::string>>*>(data));
        AsyncState<std::string>& state = **holder;
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
            state.Failure = TakeMessage(error);
        } else {
            char* text = jsc_value_to_string(value);
            state.Value = text != nullptr ? text : "";
            g_free(text);
            g_object_unref(value);
        }
        state.Done = true;
    }

    static void OnSnapshotDone(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<AsyncState<Cairo::RefPtr<Cairo::ImageSurface>>>> holder(
            static_cast<std::shared_ptr<AsyncState<Cairo::RefPtr<Cairo::ImageSurface>>>*>(data));
        auto& state = **holder;
        GError* error = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (surface == nullptr) {
            state.Failure = TakeMessage(error);
        } else if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
            cairo_surface_destroy(surface);
            state.Failure = "The snapshot is not an image";
        } else {
            state.Value = Cairo::RefPtr<Cairo::ImageSurface>(new Cairo::ImageSurface(surface, true));
        }
        state.Done = true;
    }

    std::string Evaluate(const std::string& script, std::chrono::milliseconds limit) {
        return Await<std::string>(
            [&](GCancellable* cancellable, gpointer data) {
                webkit_web_view_evaluate_javascript(View, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                                    nullptr, cancellable, &Impl::OnScriptDone, data);
            },
            limit, "script");
    }

    Cairo::RefPtr<Cairo::ImageSurface> Snapshot(WebKitSnapshotRegion region, std::chrono::milliseconds limit) {
        return Await<Cairo::RefPtr<Cairo::ImageSurface>>(
            [&](GCancellable* cancellable, gpointer data) {
                webkit_web_view_get_snapshot(View, region, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable,
                                             &Impl::OnSnapshotDone, data);
            },
            limit, "snapshot");
    }

    // PageAccess -----------------------------------------------------------

    std::string RunScript(const std::string& script) override { return Evaluate(script, DefaultWait); }
    Cairo::RefPtr<Cairo::ImageSurface> SnapshotVisibleArea() override {
        return Snapshot(WEBKIT_SNAPSHOT_REGION_VISIBLE, DefaultWait);
    }
    double ViewportCssWidth() override {
        if (Closed) {
            throw Error("The browser has been closed");
        }
        const double zoom = webkit_web_view_get_zoom_level(View);
        return gtk_widget_get_allocated_width(GTK_WIDGET(View)) / (zoom > 0 ? zoom : 1.0);
    }
    std::uint64_t DocumentGeneration() const override { return Generation; }

    // Capture lock ---------------------------------------------------------

    void Lock() {
        if (LockDepth++ == 0 && gtk_widget_get_realized(GTK_WIDGET(View))) {
            FrozenWindow = gtk_widget_get_window(GTK_WIDGET(View));
            if (FrozenWindow != nullptr) {
                g_object_ref(FrozenWindow);
                gdk_window_freeze_updates(FrozenWindow);
            }
        }
    }

    void Unlock() {
        if (--LockDepth == 0) {
            if (FrozenWindow != nullptr) {
                gdk_window_thaw_updates(FrozenWindow);
                g_object_unref(FrozenWindow);
                FrozenWindow = nullptr;
            }
            ScheduleFlush();
        }
    }

    void Close() {
        if (Closed) {
            return;
        }
        Closed = true;
        if (FlushSource != 0) {
            g_source_remove(FlushSource);
            FlushSource = 0;
        }
        if (FrozenWindow != nullptr) {
            gdk_window_thaw_updates(FrozenWindow);
            g_object_unref(FrozenWindow);
            FrozenWindow = nullptr;
        }
        g_signal_handlers_disconnect_by_data(View, this);
        webkit_web_view_stop_loading(View);
        g_object_unref(View);
    }
};

WebBrowser::WebBrowser(std::string homeAddress) : impl_(std::make_shared<Impl>()) {
    impl_->HomeAddress = std::move(homeAddress);
    impl_->View = WEBKIT_WEB_VIEW(webkit_web_view_new());
    g_object_ref_sink(impl_->View);
    impl_->Widget = Glib::wrap(GTK_WIDGET(impl_->View));
    g_signal_connect(impl_->View, "load-changed", G_CALLBACK(&Impl::OnLoadChanged), impl_.get());
    g_signal_connect(impl_->View, "load-failed", G_CALLBACK(&Impl::OnLoadFailed), impl_.get());
}

WebBrowser::~WebBrowser() {
    impl_->Close();
}

Gtk::Widget& WebBrowser::Widget() {
    return *impl_->Widget;
}

_WebKitWebView* WebBrowser::View() {
    return impl_->View;
}

void WebBrowser::Navigate(const std::string& address) {
    const std::string uri = CompleteAddress(address);
    if (uri.empty()) {
        throw Error("No address to go to");
    }
    webkit_web_view_load_uri(impl_->View, uri.c_str());
}

void WebBrowser::GoBack() {
    if (!webkit_web_view_can_go_back(impl_->View)) {
        throw Error("There is no previous page");
    }
    webkit_web_view_go_back(impl_->View);
}

void WebBrowser::GoForward() {
    if (!webkit_web_view_can_go_forward(impl_->View)) {
        throw Error("There is no next page");
    }
    webkit_web_view_go_forward(impl_->View);
}

void WebBrowser::GoHome() {
    Navigate(impl_->HomeAddress);
}

void WebBrowser::Refresh() {
    webkit_web_view_reload(impl_->View);
}

void WebBrowser::Stop() {
    webkit_web_view_stop_loading(impl_->View);
}

std::shared_ptr<WebDocument> WebBrowser::Document() {
    if (webkit_web_view_get_uri(impl_->View) == nullptr) {
        return nullptr;
    }
    return MakeWebKitDocument(std::weak_ptr<PageAccess>(impl_));
}

std::string WebBrowser::LocationURL() const {
    const char* uri = webkit_web_view_get_uri(impl_->View);
    return uri != nullptr ? uri : "";
}

std::string WebBrowser::LocationName() const {
    const char* title = webkit_web_view_get_title(impl_->View);
    return title != nullptr ? title : "";
}

sigc::signal<void()>& WebBrowser::signal_download_begin() {
    return impl_->DownloadBegin;
}

sigc::signal<void()>& WebBrowser::signal_download_complete() {
    return impl_->DownloadComplete;
}

sigc::signal<void(const std::string&)>& WebBrowser::signal_document_complete() {
    return impl_->DocumentComplete;
}

std::string WebBrowser::EvaluateScript(const std::string& script, std::chrono::milliseconds limit) {
    return impl_->Evaluate(script, limit);
}

Cairo::RefPtr<Cairo::ImageSurface> WebBrowser::SnapshotVisible(std::chrono::milliseconds limit) {
    return impl_->Snapshot(WEBKIT_SNAPSHOT_REGION_VISIBLE, limit);
}

Cairo::RefPtr<Cairo::ImageSurface> WebBrowser::SnapshotFullDocument(std::chrono::milliseconds limit) {
    return impl_->Snapshot(WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, limit);
}

bool WebBrowser::IsBusy() const {
    return impl_->Busy();
}

bool WebBrowser::IsFrozen() const {
    return impl_->FrozenWindow != nullptr;
}

CaptureLock WebBrowser::LockForCapture() {
    if (impl_->Closed) {
        throw Error("The browser has been closed");
    }
    impl_->Lock();
    std::weak_ptr<Impl> weak = impl_;
    return CaptureLock([weak] {
        if (std::shared_ptr<Impl> impl = weak.lock(); impl && !impl->Closed) {
            impl->Unlock();
        }
    });
}

}  // namespace quoralt
