#pragma once

#include <cairomm/surface.h>
#include <gtkmm/widget.h>
#include <sigc++/signal.h>

#include <chrono>
#include <memory>
#include <string>

#include "base/WaitBound.h"
#include "capture/WebDocument.h"

struct _WebKitWebView;

namespace quoralt {

// Where a browser keeps its cookies and site data.
struct SiteDataStore {
    enum class Kind {
        Shared,      // WebKit's default store of the process; cookies live in memory only
        Private,     // a store of this browser's own that is never written to disk
        Persistent,  // cookies and site data in Folder, kept across runs
    };
    Kind Keeping = Kind::Shared;
    std::string Folder;
    // The page processes run in the engine's sandbox (see DecideSandbox).
    bool Confined = false;
};

// Our layer over one WebKitWebView: navigation, the three load events and
// synchronous access to the laid-out page.
//
// Events, all on the GTK main thread, one pair of DownloadBegin/DownloadComplete
// per transfer and one DocumentComplete per top-level load that ends (also for
// WebKit's error page after a failed load, and for a blocked address, both
// carrying the address that was asked for). The newest navigation wins: a load
// that a newer one cuts short completes no document, and a completion not yet
// delivered when a newer navigation begins is dropped. When a document
// completes, its title is already known to LocationName.
//
// Synchronous calls run the default main context until the answer arrives or
// the time limit passes. While one runs, and while a CaptureLock is held, the
// browser's events are queued and delivered from an idle callback afterwards,
// and keyboard and mouse input to the application is deferred. A synchronous
// call made while another one waits throws Error instead of nesting.
class WebBrowser : public BrowserControl {
public:
    static constexpr std::chrono::milliseconds DefaultWait{10000};

    // homeAddress is where GoHome goes.
    explicit WebBrowser(std::string homeAddress = "about:blank", const SiteDataStore& siteData = {});
    ~WebBrowser() override;
    WebBrowser(const WebBrowser&) = delete;
    WebBrowser& operator=(const WebBrowser&) = delete;

    // The widget to pack into a window. The view must be shown (mapped) before
    // anything can be captured from it.
    Gtk::Widget& Widget();
    _WebKitWebView* View();

    // Starts loading and returns at once. An address without a scheme gets
    // "http://" (a host) or "file://" (an absolute path). Throws Error when the
    // address cannot be loaded at all.
    void Navigate(const std::string& address);
    // Throw Error when there is no page to go to.
    void GoBack();
    void GoForward();
    void GoHome();
    void Refresh();
    void Stop();

    // The current top-level document; nullptr before anything was loaded.
    std::shared_ptr<WebDocument> Document() override;
    // The current top-level address; empty before anything was loaded.
    std::string LocationURL() const;
    // The address of the document on show: until a new address commits (shows its first
    // bytes), the page before it. Empty before anything was shown.
    std::string ShownURL() const;
    // The current page's title; empty when it has none. Never waits: the title
    // that WebKit tells only later is read ahead of the document's completion.
    std::string LocationName() const;

    sigc::signal<void()>& signal_download_begin();
    sigc::signal<void()>& signal_download_complete();
    // Carries the address of the completed document.
    sigc::signal<void(const std::string&)>& signal_document_complete();

    // Runs script in the page's main frame and gives its result as text
    // (JavaScript's String() of the value). Throws Error on a script
    // exception, on time-out and when called during another wait.
    std::string EvaluateScript(const std::string& script, std::chrono::milliseconds limit = DefaultWait);
    // The same in our own script world (OurScriptWorld), where the page's scripts can
    // neither see nor redefine what we use; the document is the same.
    std::string EvaluateInOurWorld(const std::string& script, std::chrono::milliseconds limit = DefaultWait);
    // Runs body as the body of an async function and waits for the promise it
    // returns; its value as text. Same failure rules.
    std::string CallAsyncScript(const std::string& body, std::chrono::milliseconds limit = DefaultWait);
    // The same in our own script world. Whatever measures, decides or scrolls runs there:
    // a page that redefines scrollHeight or scrollTo for its own scripts cannot steer it.
    std::string CallAsyncInOurWorld(const std::string& body, std::chrono::milliseconds limit = DefaultWait);
    // The visible area in device pixels (ARGB32). Same failure rules.
    Cairo::RefPtr<Cairo::ImageSurface> SnapshotVisible(std::chrono::milliseconds limit = DefaultWait);
    // The whole document in device pixels, WebKit's own stitching; fails for
    // very tall pages. For comparison in tests and tools.
    Cairo::RefPtr<Cairo::ImageSurface> SnapshotFullDocument(std::chrono::milliseconds limit = DefaultWait);

    // True while a synchronous call waits or a CaptureLock is held.
    bool IsBusy() const;
    // Ends the page's process when it has stopped answering (a script that never
    // returns holds it for ever); the next load starts a fresh one. Returns whether
    // it was ended.
    bool EndPageProcessIfUnresponsive();
    // Ends the page's process at once, and with it all the memory the page holds
    // (decoded pictures, layers); the next load starts a fresh one.
    void EndPageProcess();
    // True when the page's process ended on its own (it crashed, was killed, or ran out
    // of memory) since the current load began. Every call on the page then fails at once
    // with Error "The page's process ended", until the next load starts a new process.
    bool PageProcessEnded() const;
    // True while the visible view is frozen.
    bool IsFrozen() const;
    // Whether the page is drawn through composited layers (the engine's default)
    // or straight, without layers and the GL stack behind them: less memory, but
    // after each scroll the view is drawn before a snapshot of it can be, so a
    // capture screen by screen takes twice as long.
    void SetCompositedLayers(bool on);
    bool CompositedLayers() const;
    // Whether the page is drawn on the engine's white (the default) or on nothing, so
    // that snapshots keep the alpha of what the page leaves unpainted.
    void SetTransparentBackground(bool on);
    CaptureLock LockForCapture() override;

    // Every wait on the page ends by this bound (none by default): the caller's time
    // for the whole page, however many waits it takes.
    void SetWaitBound(const WaitBound& bound);
    const WaitBound& Bound() const;
    bool DeadlinePassed() const override { return Bound().Passed(); }

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace quoralt
