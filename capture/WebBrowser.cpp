/*
 * Drives one WebKit view and turns its callbacks into ordered events and blocking calls. Load
 * signals pass through the mapper into a queue, which an idle callback empties one event at a
 * time; a completed document is held there while its title is read or a cancelled load may yet be
 * replaced. Scripts and snapshots go through Await, which runs the main loop until the call ends
 * or its time is up. Delivery pauses during such a wait and under a capture lock. Closing detaches
 * signals and timers, while calls still on the stack keep the state alive.
 */
#include "capture/WebBrowser.h"

#include <webkit2/webkit2.h>

#include <deque>
#include <exception>

#include "base/Error.h"
#include "capture/AddressCompletion.h"
#include "capture/LoadEventMapper.h"
#include "capture/MainLoopWait.h"
#include "capture/PageProcessData.h"
#include "capture/ProgramData.h"
#include "capture/ScrollWatch.h"
#include "capture/WebKitDocument.h"

namespace quoralt {

namespace {

// Heap state of one asynchronous call. The callback owns a reference, so a
// call that answers after its wait gave up writes into live memory.
template <typename Result>
struct AsyncState {
    // Kept apart from Value because an empty string is a valid answer.
    bool Done = false;
    Result Value{};
    std::string Failure;
};

// Takes over the error and frees it, so the message is copied first. A null error gives "Unknown
// error".
std::string TakeMessage(GError* error) {
    std::string message = error != nullptr && error->message != nullptr ? error->message : "Unknown error";
    if (error != nullptr) {
        g_error_free(error);
    }
    return message;
}

// WebKit shows its own error page for every failure except a cancelled load
// (a stop, or a newer navigation) and these.
LoadFailure KindOfFailure(const GError* error) {
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
        return LoadFailure::Cancelled;
    }
    if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
        g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD)) {
        return LoadFailure::NoErrorPage;
    }
    return LoadFailure::ErrorPageFollows;
}

// How long the page's process may take to answer a trivial script before it counts as stuck.
constexpr std::chrono::milliseconds UnresponsiveAfter{2000};
// How long a completed document may wait for its title before it is reported.
constexpr std::chrono::milliseconds TitleWait{2000};
// How long the completion of a cancelled load waits for a newer load to start.
constexpr std::chrono::milliseconds CancelledLoadHold{300};

std::string EscapeHtml(const std::string& text) {
    // GLib returns a new string that g_free must release; the return statement copies it before
    // that happens.
    std::unique_ptr<char, decltype(&g_free)> escaped(g_markup_escape_text(text.c_str(), -1), &g_free);
    return escaped.get();
}

// The preload pass reads what the page's scripts did, so every page is watched from its start.
void WatchScrolling(GtkWidget* view) {
    // Made without a world name, the script runs in the page's own world, where it can see what
    // the page's scripts do. The null lists make it apply to every address. The manager keeps its
    // own reference, so ours is given up below.
    WebKitUserScript* script =
        webkit_user_script_new(ScrollWatchScript(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view)),
                                           script);
    webkit_user_script_unref(script);
}

// Our extension must be named before the context starts its first page process.
void LoadOurExtension(WebKitWebContext* context) {
    const std::string folder = PageExtensionFolder();
    // The data is meant for the extension, so without its folder nothing is handed over either.
    if (!folder.empty()) {
        webkit_web_context_set_web_extensions_directory(context, folder.c_str());
        GiveDataToPageProcesses(context);
    }
}

// Also before the first page process. The shared context is set once: changing it after
// its first page process would be fatal.
void ConfinePages(WebKitWebContext* context, bool confined) {
    // Compared first, so that a later view on the shared context that wants the same setting makes
    // no call to change it.
    if (static_cast<bool>(webkit_web_context_get_sandbox_enabled(context)) != confined) {
        webkit_web_context_set_sandbox_enabled(context, confined);
    }
}

// Builds the view on WebKit's default context, on an ephemeral one, or on one that keeps its data
// under a folder. In each case the sandbox and the extension are set before the view is made,
// because they must be in place before a page process starts, and the scroll script is added
// before anything is loaded.
GtkWidget* NewWebView(const SiteDataStore& siteData) {
    if (siteData.Keeping == SiteDataStore::Kind::Shared) {
        ConfinePages(webkit_web_context_get_default(), siteData.Confined);
        LoadOurExtension(webkit_web_context_get_default());
        GtkWidget* view = webkit_web_view_new();
        WatchScrolling(view);
        return view;
    }
    WebKitWebContext* context = nullptr;
    if (siteData.Keeping == SiteDataStore::Kind::Private) {
        context = webkit_web_context_new_ephemeral();
    } else {
        // Readable by this user only. A folder that is already there is accepted and keeps its
        // mode.
        g_mkdir_with_parents(siteData.Folder.c_str(), 0700);
        const std::string cache = siteData.Folder + "/cache";
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
            "base-data-directory", siteData.Folder.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        // The context holds its own reference to the manager, so ours is dropped at once.
        context = webkit_web_context_new_with_website_data_manager(manager);
        g_object_unref(manager);
        // Without a file the cookies would live in memory only, as in the shared store.
        const std::string cookies = siteData.Folder + "/cookies.sqlite";
        webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                                     cookies.c_str(),
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    ConfinePages(context, siteData.Confined);
    LoadOurExtension(context);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    WatchScrolling(view);
    // The context lives exactly as long as its one view.
    g_object_set_data_full(G_OBJECT(view), "quoralt-web-context", context, g_object_unref);
    return view;
}

}  // namespace

// The state behind the public class. It is shared so that waits and running handlers can keep it
// alive, and documents and timers can watch it weakly, when a handler destroys the browser. The
// view's signals carry the bare pointer instead, so Close must disconnect them before the state
// goes.
struct WebBrowser::Impl : public PageAccess, public std::enable_shared_from_this<WebBrowser::Impl> {
    std::string HomeAddress;
    WebKitWebView* View = nullptr;
    Gtk::Widget* Widget = nullptr;
    bool Closed = false;
    // Snapshots leave out the white the engine lays under the page.
    bool TransparentBackground = false;
    WaitBound Bound;
    // Why the page's process last ended on its own (crashed, killed, out of memory)
    // since the current load began; empty while it lives. Our own endings do not count.
    std::string ProcessEnded;

    sigc::signal<void()> DownloadBegin;
    sigc::signal<void()> DownloadComplete;
    sigc::signal<void(const std::string&)> DocumentComplete;

    LoadEventMapper Mapper;
    // Events in the order they came, not yet delivered.
    std::deque<BrowserEvent> Pending;
    // Id of the idle source that empties the queue, 0 when none is registered. It keeps a second
    // one from being added.
    guint FlushSource = 0;

    // WebKit tells the title only after a document has finished loading, so
    // the title is read from the page before its completion is reported.
    // ScriptTitle belongs to the document of ScriptTitleGeneration.
    std::string ScriptTitle;
    std::uint64_t ScriptTitleGeneration = 0;
    bool TitlePending = false;
    // Number of the latest title request. An answer or a timer that carries another number is
    // ignored.
    std::uint64_t TitleRequest = 0;
    GCancellable* TitleCancellable = nullptr;
    guint TitleTimer = 0;

    // A load cancelled by the page's own navigation finishes before WebKit
    // starts the newer load, so its completion is held a moment: if the newer
    // load starts meanwhile, the completion is dropped.
    bool LoadCancelled = false;
    guint CancelHoldTimer = 0;

    // One blocking call at a time; a second is refused.
    bool Waiting = false;
    // Locks may nest, so they are counted.
    int LockDepth = 0;
    GdkWindow* FrozenWindow = nullptr;
    // Goes up by one with each committed load, so that something read from one document is not
    // taken for the next one's.
    std::uint64_t Generation = 0;
    // The address of the document on show: WebKit's own address moves to a new one as
    // soon as its load starts, long before anything of it is shown.
    std::string ShownUri;

    // While this holds, events stay queued. A handler run from inside the wait could otherwise
    // navigate away from the page that a call or a capture is still reading.
    bool Busy() const { return Waiting || LockDepth > 0; }

    // Browser events --------------------------------------------------------

    void Enqueue(const std::vector<BrowserEvent>& events) {
        Pending.insert(Pending.end(), events.begin(), events.end());
        ScheduleFlush();
    }

    // Adds at most one idle source, and none while the queue may not move. The end of a wait, of
    // the last lock, of a title read and of a hold each call this again, which is what sets a
    // paused queue going.
    void ScheduleFlush() {
        if (Closed || Busy() || Pending.empty() || FlushSource != 0) {
            return;
        }
        FlushSource = g_idle_add(&Impl::OnFlush, this);
    }

    // The next event can go out now: nothing holds events back, and a
    // completed document is not waiting for its title.
    bool CanDeliver() const {
        // Only the front event is tested, so a held completion also holds back the events behind
        // it and the order is kept.
        return !Closed && !Busy() && !Pending.empty() &&
               !((TitlePending || CancelHoldTimer != 0) &&
                 Pending.front().Kind == BrowserEventKind::DocumentComplete);
    }

    static gboolean OnFlush(gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        // A handler may destroy the browser; keep this state alive until we return.
        std::shared_ptr<Impl> self = impl->shared_from_this();
        // A lock or a title request may have come between scheduling and this call.
        if (!impl->CanDeliver()) {
            impl->FlushSource = 0;
            return G_SOURCE_REMOVE;
        }
        // Taken out of the queue before delivery, because the handler may start a navigation that
        // erases entries from Pending.
        BrowserEvent event = std::move(impl->Pending.front());
        impl->Pending.pop_front();
        impl->Deliver(event);
        // Asked again, since the handler may have closed the browser, taken a lock or dropped the
        // events that were left.
        if (impl->CanDeliver()) {
            return G_SOURCE_CONTINUE;
        }
        // Returning G_SOURCE_REMOVE destroys the source. An id left here would keep ScheduleFlush
        // from ever adding another and make Close remove a source that is gone.
        impl->FlushSource = 0;
        return G_SOURCE_REMOVE;
    }

    // A newer top-level navigation has begun: a completion of the document
    // before it that nobody has seen yet is no longer the page's, and its
    // capture would only find the newer page coming in.
    void DropUndeliveredDocuments() {
        std::erase_if(Pending, [](const BrowserEvent& event) {
            return event.Kind == BrowserEventKind::DocumentComplete;
        });
        // The title request and the hold belonged to the dropped completion. Left running, they
        // would delay the completion of the next document.
        EndTitleRequest();
        EndCancelHold();
    }

    void HoldCancelledCompletion() {
        // Only one hold runs at a time. Its timer owns a weak pointer on the heap, which the
        // destroy notice deletes whether the timer fires or is removed.
        EndCancelHold();
        CancelHoldTimer =
            g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(CancelledLoadHold.count()),
                               &Impl::OnCancelHoldOver, new std::weak_ptr<Impl>(weak_from_this()),
                               [](gpointer data) { delete static_cast<std::weak_ptr<Impl>*>(data); });
    }

    void EndCancelHold() {
        if (CancelHoldTimer != 0) {
            g_source_remove(CancelHoldTimer);
            CancelHoldTimer = 0;
        }
    }

    static gboolean OnCancelHoldOver(gpointer data) {
        std::shared_ptr<Impl> impl = static_cast<std::weak_ptr<Impl>*>(data)->lock();
        if (impl && !impl->Closed) {
            // The source ends with this return, so its id is cleared here and not through
            // g_source_remove. CanDeliver then no longer sees a hold.
            impl->CancelHoldTimer = 0;
            impl->ScheduleFlush();
        }
        return G_SOURCE_REMOVE;
    }

    // Title ------------------------------------------------------------------

    struct TitleRequestData {
        // Weak, because an answer may come after the browser is gone. The script call and the
        // timer each get their own copy with the same Id, and each copy is freed on its own.
        std::weak_ptr<Impl> Owner;
        std::uint64_t Id;
    };

    // Reads document.title without waiting; the completion queued last is held
    // until the answer comes or TitleWait has passed.
    void RequestTitle() {
        EndTitleRequest();
        TitlePending = true;
        // From here on, answers to earlier requests are stale, including the callbacks of
        // cancelled ones, which still arrive.
        const std::uint64_t id = ++TitleRequest;
        TitleCancellable = g_cancellable_new();
        static constexpr char Script[] = "document.title";
        // The length leaves out the terminating zero: 14 of the array's 15 bytes.
        webkit_web_view_evaluate_javascript(View, Script, static_cast<gssize>(sizeof Script - 1), nullptr,
                                            nullptr, TitleCancellable, &Impl::OnTitleRead,
                                            new TitleRequestData{weak_from_this(), id});
        TitleTimer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(TitleWait.count()),
                                        &Impl::OnTitleLate, new TitleRequestData{weak_from_this(), id},
                                        [](gpointer data) { delete static_cast<TitleRequestData*>(data); });
    }

    // Does nothing when no request is under way. It does not set the queue going again; that is
    // left to the callers.
    void EndTitleRequest() {
        TitlePending = false;
        if (TitleTimer != 0) {
            g_source_remove(TitleTimer);
            TitleTimer = 0;
        }
        // The cancelled call still reaches OnTitleRead, which frees its data and then finds the
        // request no longer current.
        if (TitleCancellable != nullptr) {
            g_cancellable_cancel(TitleCancellable);
            g_object_unref(TitleCancellable);
            TitleCancellable = nullptr;
        }
    }

    // Runs for an answer, a failure and a cancellation alike, so the result is finished and freed
    // before anything is decided. A failure or a value that is not a string leaves the title
    // empty, and the document is reported all the same.
    static void OnTitleRead(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<TitleRequestData> request(static_cast<TitleRequestData*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::string title;
        if (value != nullptr) {
            if (jsc_value_is_string(value)) {
                char* text = jsc_value_to_string(value);
                title = text != nullptr ? text : "";
                g_free(text);
            }
            g_object_unref(value);
        } else if (error != nullptr) {
            g_error_free(error);
        }
        std::shared_ptr<Impl> impl = request->Owner.lock();
        // The answer counts only if the browser is open and this is still the request being waited
        // for; a newer document may have made its own since.
        if (!impl || impl->Closed || !impl->TitlePending || impl->TitleRequest != request->Id) {
            return;
        }
        impl->ScriptTitle = title;
        impl->ScriptTitleGeneration = impl->Generation;
        impl->EndTitleRequest();
        impl->ScheduleFlush();
    }

    static gboolean OnTitleLate(gpointer data) {
        // Only borrowed here: the timer's destroy notice deletes it.
        const auto* request = static_cast<const TitleRequestData*>(data);
        std::shared_ptr<Impl> impl = request->Owner.lock();
        if (impl && !impl->Closed && impl->TitlePending && impl->TitleRequest == request->Id) {
            // The page does not answer: report the document without its title.
            impl->TitleTimer = 0;
            // TitleTimer is already 0, so this cancels the script without removing the very source
            // that is running.
            impl->EndTitleRequest();
            impl->ScheduleFlush();
        }
        return G_SOURCE_REMOVE;
    }

    static void OnTitleChanged(WebKitWebView*, GParamSpec*, gpointer data) {
        // WebKit knows the title now; ours was only for the time before.
        static_cast<Impl*>(data)->ScriptTitle.clear();
    }

    // WebKit's title comes first. The one read by script counts only for the generation it was
    // read in, so a new document has an empty title and not its predecessor's.
    std::string Title() const {
        const char* title = webkit_web_view_get_title(View);
        if (title != nullptr && *title != '\0') {
            return title;
        }
        return ScriptTitleGeneration == Generation ? ScriptTitle : std::string();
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

    // Follows a load through its steps. The start discards completions of older documents, the
    // commit makes the new document the current one, and the finish queues what the mapper makes
    // of it. LoadCancelled carries a cancellation from OnLoadFailed to the finish.
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent step, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        const char* uri = webkit_web_view_get_uri(view);
        const std::string address = uri != nullptr ? uri : "";
        switch (step) {
            case WEBKIT_LOAD_STARTED:
                impl->LoadCancelled = false;
                impl->ProcessEnded.clear();
                impl->DropUndeliveredDocuments();
                impl->Enqueue(impl->Mapper.Started(address));
                break;
            case WEBKIT_LOAD_REDIRECTED:
                break;
            case WEBKIT_LOAD_COMMITTED:
                // Titles read by script for the older document stop counting from here, as their
                // generation no longer matches.
                ++impl->Generation;
                impl->ShownUri = address;
                impl->ScriptTitle.clear();
                impl->Enqueue(impl->Mapper.Committed(address));
                break;
            case WEBKIT_LOAD_FINISHED: {
                // A load that a newer navigation cut short finishes while WebKit
                // is already loading the newer one.
                LoadEventMapper::FinishOutcome outcome =
                    impl->Mapper.Finished(address, webkit_web_view_is_loading(view) != FALSE);
                // Relies on the mapper putting a document's completion last among its events.
                const bool documentCompleted =
                    !outcome.Events.empty() &&
                    outcome.Events.back().Kind == BrowserEventKind::DocumentComplete;
                if (documentCompleted) {
                    // Removes an earlier completion still in the queue. It has to come before the
                    // next two steps, because it also ends any title request and any hold, and
                    // would undo them.
                    impl->DropUndeliveredDocuments();
                    // With a title already known there is nothing to wait for.
                    if (impl->Title().empty()) {
                        impl->RequestTitle();
                    }
                    if (impl->LoadCancelled) {
                        impl->HoldCancelledCompletion();
                    }
                }
                // Queued once the title request and the hold are in place, so the completion is
                // held from the moment it is in the queue.
                impl->Enqueue(outcome.Events);
                if (outcome.ShowBlockedPageFor) {
                    impl->ShowBlockedPage(*outcome.ShowBlockedPageFor);
                }
                break;
            }
        }
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        const LoadFailure failure = KindOfFailure(error);
        // Assigned either way, so a failure of another kind also clears an earlier cancellation.
        impl->LoadCancelled = failure == LoadFailure::Cancelled;
        impl->Mapper.Failed(failure);
        return FALSE;  // let WebKit show its error page
    }

    static void OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
            return;  // ended by us, for its memory or because it stopped answering
        }
        // Besides recording the reason, this ends a wait in progress, since the condition in Await
        // reads ProcessEnded.
        impl->ProcessEnded = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                 ? "The page needed more memory than the browser allows"
                                 : "The page's process ended";
    }

    void ShowBlockedPage(const std::string& address) {
        const std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                                 EscapeHtml(address) +
                                 "</title></head><body><h1>This page cannot be shown</h1><p>The address " +
                                 EscapeHtml(address) + " is not allowed.</p></body></html>";
        // The refused address is passed along as the address of this content, so the view shows it
        // although nothing was loaded from there. Both uses in the markup are escaped, as an
        // address can contain characters such as & that mean something in HTML.
        webkit_web_view_load_alternate_html(View, html.c_str(), address.c_str(), nullptr);
    }

    // Synchronous calls -----------------------------------------------------

    class WaitScope {
    public:
        // Marks the state as waiting for as long as the object lives.
        explicit WaitScope(Impl& impl) : impl_(impl) {
            if (impl_.Closed) {
                throw Error("The browser has been closed", ErrorKind::Browser);
            }
            // A source or handler run by the main loop inside a wait can get here. Throwing before
            // Waiting is set means no destructor runs, so the outer wait keeps its mark.
            if (impl_.Waiting) {
                throw Error("The browser is busy", ErrorKind::WrongState);
            }
            impl_.Waiting = true;
        }
        ~WaitScope() {
            impl_.Waiting = false;
            // Events that arrived during the wait were only queued, and nothing else would send
            // them on.
            impl_.ScheduleFlush();
        }
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

    private:
        Impl& impl_;
    };

    // Makes a blocking call out of an asynchronous one. The start function receives a cancellable
    // and a pointer to a reference to the state; the callback it names must fill in the state, set
    // Done and delete that reference. The limit is passed through Bound before it is used. Throws
    // when the browser is closed or busy, the page's process has ended, the time runs out or the
    // call itself fails.
    template <typename Result, typename Start>
    Result Await(Start start, std::chrono::milliseconds limit, const char* what) {
        // A handler run inside the wait may destroy the browser; this state stays until we return.
        std::shared_ptr<Impl> self = shared_from_this();
        // Declared after self and so destroyed before it: the scope's destructor still writes to
        // this state.
        WaitScope scope(*this);
        // A page without its process answers nothing until the next load starts a new one.
        if (!ProcessEnded.empty()) {
            throw Error(ProcessEnded, ErrorKind::Browser);
        }
        auto state = std::make_shared<AsyncState<Result>>();
        GCancellable* cancellable = g_cancellable_new();
        start(cancellable, new std::shared_ptr<AsyncState<Result>>(state));
        // The loop also stops when the page's process ends, which is not an answer, so Done is
        // tested once more.
        const bool answered =
            RunMainLoopUntil([&] { return state->Done || !ProcessEnded.empty(); }, Bound.Cap(limit)) &&
            state->Done;
        // Cancelling makes the pending call finish with an error, and its callback then frees the
        // reference it holds.
        if (!answered) {
            g_cancellable_cancel(cancellable);
        }
        g_object_unref(cancellable);
        // Tested before the other outcomes, since closing explains them.
        if (Closed) {
            throw Error("The browser has been closed", ErrorKind::Browser);
        }
        // An answer that came without a failure is still returned, even if the process ended right
        // after it. Otherwise the reason for the ending says more than a timeout or the call's own
        // error.
        if (!ProcessEnded.empty() && (!answered || !state->Failure.empty())) {
            throw Error(ProcessEnded, ErrorKind::Browser);
        }
        if (!answered) {
            throw Error(std::string("The page did not answer in time (") + what + ")", ErrorKind::Browser);
        }
        if (!state->Failure.empty()) {
            throw Error(state->Failure, ErrorKind::Browser);
        }
        return std::move(state->Value);
    }

    static void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
        TakeScriptValue(data, webkit_web_view_evaluate_javascript_finish, source, result);
    }

    static void OnAsyncFunctionDone(GObject* source, GAsyncResult* result, gpointer data) {
        TakeScriptValue(data, webkit_web_view_call_async_javascript_function_finish, source, result);
    }

    // Shared by both kinds of script call, which differ only in their finish function. The value
    // is converted to text whatever its type: the number 3 gives "3" and undefined gives
    // "undefined". The reference held for the callback is released on return, also when the
    // waiting side gave up long before.
    template <typename Finish>
    static void TakeScriptValue(gpointer data, Finish finish, GObject* source, GAsyncResult* result) {
        std::unique_ptr<std::shared_ptr<AsyncState<std::string>>> holder(
            static_cast<std::shared_ptr<AsyncState<std::string>>*>(data));
        AsyncState<std::string>& state = **holder;
        GError* error = nullptr;
        JSCValue* value = finish(WEBKIT_WEB_VIEW(source), result, &error);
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
        cairo_surface_t* surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (surface == nullptr) {
            state.Failure = TakeMessage(error);
        } else if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
            cairo_surface_destroy(surface);
            state.Failure = "The snapshot is not an image";
        } else {
            // The true says that the wrapper takes over the reference WebKit returned. That is why
            // only the branch above destroys the surface itself.
            state.Value = Cairo::RefPtr<Cairo::ImageSurface>(new Cairo::ImageSurface(surface, true));
        }
        state.Done = true;
    }

    // A null world means the page's own. The lambda captures by reference, which holds because
    // Await calls it before returning, and only after checking that the browser is open and View
    // may be used.
    std::string Evaluate(const std::string& script, std::chrono::milliseconds limit,
                         const char* world = nullptr) {
        return Await<std::string>(
            [&](GCancellable* cancellable, gpointer data) {
                webkit_web_view_evaluate_javascript(View, script.c_str(), static_cast<gssize>(script.size()),
                                                    world, nullptr, cancellable, &Impl::OnScriptDone, data);
            },
            limit, "script");
    }

    // The text is the body of a function, not an expression: it hands back its result with return.
    // If it returns a promise, the answer comes when that promise settles.
    std::string CallAsync(const std::string& body, std::chrono::milliseconds limit,
                          const char* world = nullptr) {
        return Await<std::string>(
            [&](GCancellable* cancellable, gpointer data) {
                webkit_web_view_call_async_javascript_function(
                    View, body.c_str(), static_cast<gssize>(body.size()), nullptr, world, nullptr,
                    cancellable, &Impl::OnAsyncFunctionDone, data);
            },
            limit, "script");
    }

    Cairo::RefPtr<Cairo::ImageSurface> Snapshot(WebKitSnapshotRegion region,
                                                std::chrono::milliseconds limit) {
        return Await<Cairo::RefPtr<Cairo::ImageSurface>>(
            [&](GCancellable* cancellable, gpointer data) {
                webkit_web_view_get_snapshot(View, region,
                                             TransparentBackground
                                                 ? WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND
                                                 : WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                             cancellable, &Impl::OnSnapshotDone, data);
            },
            limit, "snapshot");
    }

    // PageAccess -----------------------------------------------------------

    // Sizes are read where the page cannot redefine what reads them.
    std::string RunScript(const std::string& script) override {
        return Evaluate(script, DefaultWait, OurScriptWorld);
    }
    Cairo::RefPtr<Cairo::ImageSurface> SnapshotVisibleArea() override {
        return Snapshot(WEBKIT_SNAPSHOT_REGION_VISIBLE, DefaultWait);
    }
    double ViewportCssWidth() override {
        if (Closed) {
            throw Error("The browser has been closed", ErrorKind::Browser);
        }
        // Zoom makes a CSS pixel larger, so fewer fit: 1200 wide at zoom 1.5 is 800 CSS pixels. A
        // zoom that is not positive counts as 1.
        const double zoom = webkit_web_view_get_zoom_level(View);
        return gtk_widget_get_allocated_width(GTK_WIDGET(View)) / (zoom > 0 ? zoom : 1.0);
    }
    std::uint64_t DocumentGeneration() const override { return Generation; }

    // Capture lock ---------------------------------------------------------

    void Lock() {
        // Only the outermost lock freezes the window; inner ones just count. A view that is not
        // realized has no window, and the lock then only holds back events.
        if (LockDepth++ == 0 && gtk_widget_get_realized(GTK_WIDGET(View))) {
            FrozenWindow = gtk_widget_get_window(GTK_WIDGET(View));
            if (FrozenWindow != nullptr) {
                // Keeps the window valid until it is thawed, even if the widget gives it up
                // before.
                g_object_ref(FrozenWindow);
                gdk_window_freeze_updates(FrozenWindow);
            }
        }
    }

    void Unlock() {
        if (--LockDepth == 0) {
            // Thaws the window that Lock remembered, which need not be the view's present one.
            // Each freeze needs exactly one thaw on the same window.
            if (FrozenWindow != nullptr) {
                gdk_window_thaw_updates(FrozenWindow);
                g_object_unref(FrozenWindow);
                FrozenWindow = nullptr;
            }
            ScheduleFlush();
        }
    }

    // A second call does nothing. The state itself may live on afterwards in a wait or a handler.
    void Close() {
        if (Closed) {
            return;
        }
        // Set first, so that whatever the steps below set off already finds the browser closed.
        Closed = true;
        EndTitleRequest();
        EndCancelHold();
        if (FlushSource != 0) {
            g_source_remove(FlushSource);
            FlushSource = 0;
        }
        // Done here because a lock that is released after closing no longer calls Unlock.
        if (FrozenWindow != nullptr) {
            gdk_window_thaw_updates(FrozenWindow);
            g_object_unref(FrozenWindow);
            FrozenWindow = nullptr;
        }
        // Comes before the stop, whose load signals would otherwise still reach this state.
        g_signal_handlers_disconnect_by_data(View, this);
        webkit_web_view_stop_loading(View);
        // Gives back the reference taken in the constructor. View is not cleared, so code that may
        // run after closing has to test Closed before using it.
        g_object_unref(View);
    }
};

WebBrowser::WebBrowser(std::string homeAddress, const SiteDataStore& siteData)
    : impl_(std::make_shared<Impl>()) {
    impl_->HomeAddress = std::move(homeAddress);
    impl_->View = WEBKIT_WEB_VIEW(NewWebView(siteData));
    // A new widget's reference is floating. Taking it keeps the view alive until Close, whichever
    // container it is put into or removed from.
    g_object_ref_sink(impl_->View);
    impl_->Widget = Glib::wrap(GTK_WIDGET(impl_->View));
    g_signal_connect(impl_->View, "load-changed", G_CALLBACK(&Impl::OnLoadChanged), impl_.get());
    g_signal_connect(impl_->View, "load-failed", G_CALLBACK(&Impl::OnLoadFailed), impl_.get());
    g_signal_connect(impl_->View, "notify::title", G_CALLBACK(&Impl::OnTitleChanged), impl_.get());
    g_signal_connect(impl_->View, "web-process-terminated", G_CALLBACK(&Impl::OnProcessEnded), impl_.get());
}

// Closing is explicit because a wait further up the stack may still hold the state, so dropping
// the pointer here need not destroy it.
WebBrowser::~WebBrowser() { impl_->Close(); }

Gtk::Widget& WebBrowser::Widget() { return *impl_->Widget; }

_WebKitWebView* WebBrowser::View() { return impl_->View; }

void WebBrowser::Navigate(const std::string& address) {
    const std::string uri = CompleteAddress(address);
    if (uri.empty()) {
        throw Error("No address to go to", ErrorKind::InvalidInput);
    }
    webkit_web_view_load_uri(impl_->View, uri.c_str());
    // Dropped at once and not only when the load reports its start; an idle flush in between could
    // still announce the document being left.
    impl_->DropUndeliveredDocuments();
}

void WebBrowser::GoBack() {
    if (!webkit_web_view_can_go_back(impl_->View)) {
        throw Error("There is no previous page", ErrorKind::WrongState);
    }
    webkit_web_view_go_back(impl_->View);
    impl_->DropUndeliveredDocuments();
}

void WebBrowser::GoForward() {
    if (!webkit_web_view_can_go_forward(impl_->View)) {
        throw Error("There is no next page", ErrorKind::WrongState);
    }
    webkit_web_view_go_forward(impl_->View);
    impl_->DropUndeliveredDocuments();
}

void WebBrowser::GoHome() { Navigate(impl_->HomeAddress); }

void WebBrowser::Refresh() {
    webkit_web_view_reload(impl_->View);
    impl_->DropUndeliveredDocuments();
}

void WebBrowser::Stop() { webkit_web_view_stop_loading(impl_->View); }

std::shared_ptr<WebDocument> WebBrowser::Document() {
    // Without an address nothing has been loaded yet, so there is no document.
    if (webkit_web_view_get_uri(impl_->View) == nullptr) {
        return nullptr;
    }
    // The document gets a weak reference, so keeping one does not keep the browser's state alive.
    return MakeWebKitDocument(std::weak_ptr<PageAccess>(impl_));
}

std::string WebBrowser::LocationURL() const {
    const char* uri = webkit_web_view_get_uri(impl_->View);
    return uri != nullptr ? uri : "";
}

std::string WebBrowser::ShownURL() const { return impl_->ShownUri; }

std::string WebBrowser::LocationName() const { return impl_->Title(); }

sigc::signal<void()>& WebBrowser::signal_download_begin() { return impl_->DownloadBegin; }

sigc::signal<void()>& WebBrowser::signal_download_complete() { return impl_->DownloadComplete; }

sigc::signal<void(const std::string&)>& WebBrowser::signal_document_complete() {
    return impl_->DocumentComplete;
}

// Runs in the page's own world: it sees the page's variables, but also whatever built-in functions
// the page has replaced.
std::string WebBrowser::EvaluateScript(const std::string& script, std::chrono::milliseconds limit) {
    return impl_->Evaluate(script, limit);
}

std::string WebBrowser::EvaluateInOurWorld(const std::string& script, std::chrono::milliseconds limit) {
    return impl_->Evaluate(script, limit, OurScriptWorld);
}

std::string WebBrowser::CallAsyncScript(const std::string& body, std::chrono::milliseconds limit) {
    return impl_->CallAsync(body, limit);
}

std::string WebBrowser::CallAsyncInOurWorld(const std::string& body, std::chrono::milliseconds limit) {
    return impl_->CallAsync(body, limit, OurScriptWorld);
}

Cairo::RefPtr<Cairo::ImageSurface> WebBrowser::SnapshotVisible(std::chrono::milliseconds limit) {
    return impl_->Snapshot(WEBKIT_SNAPSHOT_REGION_VISIBLE, limit);
}

Cairo::RefPtr<Cairo::ImageSurface> WebBrowser::SnapshotFullDocument(std::chrono::milliseconds limit) {
    return impl_->Snapshot(WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, limit);
}

bool WebBrowser::IsBusy() const { return impl_->Busy(); }

bool WebBrowser::EndPageProcessIfUnresponsive() {
    // During another wait the test script would be refused, and the refusal would be mistaken for
    // a page that does not answer.
    if (impl_->Closed || impl_->Busy()) {
        return false;
    }
    // WebKit notices a stuck process only on some messages; a script call always tells.
    bool responsive = webkit_web_view_get_is_web_process_responsive(impl_->View);
    if (responsive) {
        try {
            EvaluateScript("0", UnresponsiveAfter);
        } catch (const Error&) {
            responsive = false;
        }
    }
    // The test ran the main loop, so a handler may have closed the browser meanwhile.
    if (responsive || impl_->Closed) {
        return false;
    }
    EndPageProcess();
    return true;
}

void WebBrowser::EndPageProcess() {
    if (!impl_->Closed) {
        // This ending is reported as one made through the API, which OnProcessEnded passes over,
        // so ProcessEnded does not change.
        webkit_web_view_terminate_web_process(impl_->View);
    }
}

// Can be false under a lock, when the view had no window to freeze.
bool WebBrowser::IsFrozen() const { return impl_->FrozenWindow != nullptr; }

void WebBrowser::SetWaitBound(const WaitBound& bound) { impl_->Bound = bound; }

const WaitBound& WebBrowser::Bound() const { return impl_->Bound; }

void WebBrowser::SetCompositedLayers(bool on) {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(impl_->View),
        on ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

// Stays true until the next load starts, which clears the reason.
bool WebBrowser::PageProcessEnded() const { return !impl_->ProcessEnded.empty(); }

void WebBrowser::SetTransparentBackground(bool on) {
    impl_->TransparentBackground = on;
    // The view's own background is what a page without one shows through to.
    const GdkRGBA background{1.0, 1.0, 1.0, on ? 0.0 : 1.0};
    // The last number is the alpha. The flag alone affects only the options of later snapshots, so
    // the view's own background has to change with it.
    webkit_web_view_set_background_color(impl_->View, &background);
}

// Any policy other than NEVER counts as on, not just the ALWAYS that SetCompositedLayers sets.
bool WebBrowser::CompositedLayers() const {
    return webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(impl_->View)) !=
           WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

CaptureLock WebBrowser::LockForCapture() {
    if (impl_->Closed) {
        throw Error("The browser has been closed", ErrorKind::Browser);
    }
    impl_->Lock();
    // The lock may outlive the browser. Its release then finds no state, or a closed one whose
    // window Close has already thawed, and does nothing.
    std::weak_ptr<Impl> weak = impl_;
    return CaptureLock([weak] {
        if (std::shared_ptr<Impl> impl = weak.lock(); impl && !impl->Closed) {
            impl->Unlock();
        }
    });
}

}  // namespace quoralt
