#include "capture/AddressLoader.h"

#include <webkit2/webkit2.h>

#include "base/Error.h"
#include "capture/AddressCompletion.h"
#include "capture/MainLoopWait.h"
#include "capture/TlsProblems.h"

namespace quoralt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto Tick = std::chrono::milliseconds(100);
// How long a failed load may go on showing WebKit's error page before we move on,
// and how long the browser must be idle before the next address starts.
constexpr auto FailureSettle = std::chrono::seconds(3);
constexpr auto Quiet = std::chrono::milliseconds(150);
constexpr auto StopLimit = std::chrono::seconds(3);
// A web address starts loading at once; the browser starts no load at all for text it
// cannot take as one.
constexpr auto StartLimit = std::chrono::seconds(2);

const char* const BlankPage = "about:blank";

std::string Seconds(std::chrono::seconds limit) { return std::to_string(limit.count()) + " s"; }

// The status the server answered the main document with; 0 for other schemes.
int MainDocumentStatus(WebKitWebView* view) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* response = resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
    const char* uri = response != nullptr ? webkit_uri_response_get_uri(response) : nullptr;
    if (uri == nullptr || !(g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:"))) {
        return 0;
    }
    return static_cast<int>(webkit_uri_response_get_status_code(response));
}

// Whether the sign-in request comes from the host and port of the address asked for:
// the credentials go there and nowhere else, not even after a redirect.
bool IsFromHostOf(WebKitAuthenticationRequest* request, const std::string& address) {
    GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) {
        return false;
    }
    const char* host = g_uri_get_host(uri);
    int port = g_uri_get_port(uri);
    if (port < 0) {
        port = g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 ? 443 : 80;
    }
    const char* asking = webkit_authentication_request_get_host(request);
    const bool same = host != nullptr && asking != nullptr && g_ascii_strcasecmp(host, asking) == 0 &&
                      static_cast<int>(webkit_authentication_request_get_port(request)) == port;
    g_uri_unref(uri);
    return same;
}

}  // namespace

struct AddressLoader::WebKitSignals {
    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent step, gpointer data) {
        auto* loader = static_cast<AddressLoader*>(data);
        if (!loader->listening_) {
            return;
        }
        loader->current_.Started = true;
        if (step != WEBKIT_LOAD_COMMITTED) {
            return;
        }
        const char* uri = webkit_web_view_get_uri(view);
        const std::string address = uri != nullptr ? uri : "";
        Navigation& navigation = loader->current_;
        if (address == BlankPage && navigation.Requested != BlankPage) {
            // WebKit refuses some ports without a failure and shows the blank page instead.
            if (!navigation.Failure) {
                navigation.Failure = "The address is not allowed (blocked port)";
            }
            return;
        }
        navigation.Committed = true;
    }

    static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
        if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            return FALSE;
        }
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response) ||
            webkit_response_policy_decision_is_mime_type_supported(response)) {
            return FALSE;
        }
        // What cannot be shown would be downloaded: refuse it, nothing is written.
        auto* loader = static_cast<AddressLoader*>(data);
        if (loader->listening_ && !loader->current_.Failure) {
            const char* mimeType =
                webkit_uri_response_get_mime_type(webkit_response_policy_decision_get_response(response));
            loader->current_.Failure = std::string("The address is not a page that can be shown (") +
                                       (mimeType != nullptr ? mimeType : "") + ")";
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    static void ProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
        auto* loader = static_cast<AddressLoader*>(data);
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
            return;  // ended by the run itself, after a page stopped answering
        }
        if (loader->listening_ && !loader->current_.Failure) {
            loader->current_.Failure = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                           ? "The page needed more memory than the browser allows"
                                           : "The page's process ended";
        }
    }

    // Answers the sign-in of the address's own host once per realm; anything else is
    // refused, and a refused sign-in of the document itself fails the address at once
    // (WebKit then reports a cancelled load, which alone would look like our own stop).
    static gboolean Authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data) {
        try {
            return AnswerSignIn(request, static_cast<AddressLoader*>(data));
        } catch (const std::exception&) {
            webkit_authentication_request_cancel(request);  // out of memory: no answer
            return TRUE;
        }
    }

    static gboolean AnswerSignIn(WebKitAuthenticationRequest* request, AddressLoader* loader) {
        Navigation& navigation = loader->current_;
        const char* realmText = webkit_authentication_request_get_realm(request);
        const std::string realm = realmText != nullptr ? realmText : "";
        const bool ours = loader->listening_ && loader->signIn_ &&
                          !webkit_authentication_request_is_for_proxy(request) &&
                          IsFromHostOf(request, navigation.Requested);
        const bool askedBefore =
            webkit_authentication_request_is_retry(request) || navigation.AnsweredRealms.contains(realm);
        if (ours && !askedBefore) {
            navigation.AnsweredRealms.insert(realm);
            WebKitCredential* credential =
                webkit_credential_new(loader->signIn_->User.c_str(), loader->signIn_->Password.c_str(),
                                      WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
            webkit_authentication_request_authenticate(request, credential);
            webkit_credential_free(credential);
            return TRUE;
        }
        // Before the commit, only the document itself can ask; later it is a part of
        // the page, which then goes without.
        if (loader->listening_ && !navigation.Committed && !navigation.Failure) {
            const std::string asks = "The server asks for a user name and password (realm \"" + realm + "\")";
            if (ours) {
                navigation.Failure =
                    "The server refused the user name and password (realm \"" + realm + "\")";
            } else if (loader->signIn_) {
                navigation.Failure =
                    asks + ", and " + loader->signInGivenAs_ + " is only for the host of the address given";
            } else if (!loader->advice_.SignIn.empty()) {
                navigation.Failure = asks + ": give " + loader->advice_.SignIn;
            } else {
                navigation.Failure = asks;
            }
        }
        webkit_authentication_request_cancel(request);
        return TRUE;
    }

    static gboolean CertificateRefused(WebKitWebView*, gchar*, GTlsCertificate*,
                                       GTlsCertificateFlags problems, gpointer data) {
        auto* loader = static_cast<AddressLoader*>(data);
        if (loader->listening_ && (!loader->current_.Failure || loader->current_.FailureUnnamed)) {
            loader->current_.FailureUnnamed = false;
            loader->current_.Failure =
                "The server's certificate is not trusted (" + TlsProblemText(problems) + ")";
            if (!loader->advice_.Insecure.empty()) {
                *loader->current_.Failure += "; " + loader->advice_.Insecure + " accepts it";
            }
        }
        return FALSE;  // the load then fails as any other
    }

    static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
        auto* loader = static_cast<AddressLoader*>(data);
        // Our own stops are not failures of the page.
        if (loader->listening_ &&
            !g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) &&
            !loader->current_.Failure) {
            // WebKit's text names no page; the line it goes on does.
            loader->current_.Failure =
                std::string("The page could not be loaded: ") +
                (error != nullptr && error->message != nullptr ? error->message : "no reason given");
            // A certificate refused on a navigation that moved to a new page process can
            // come as the network layer's "cancelled" first, and named just after.
            loader->current_.FailureUnnamed = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        }
        return FALSE;  // the browser layer decides about WebKit's error page
    }
};

AddressLoader::AddressLoader(WebBrowser& browser, LoadLimits limits, Hooks hooks, LoadAdvice advice,
                             bool signInsToUser)
    : browser_(browser), limits_(limits), hooks_(std::move(hooks)), advice_(std::move(advice)) {
    connections_.push_back(browser_.signal_download_complete().connect([this] {
        if (listening_ && !current_.FirstTransferDone) {
            current_.FirstTransferDone = Clock::now();
        }
    }));
    connections_.push_back(browser_.signal_document_complete().connect([this](const std::string& url) {
        if (listening_ && !current_.CompletedUrl) {
            current_.CompletedUrl = url;
        }
    }));
    WebKitWebView* view = browser_.View();
    webkitHandlers_.push_back(
        g_signal_connect(view, "load-changed", G_CALLBACK(&WebKitSignals::LoadChanged), this));
    webkitHandlers_.push_back(
        g_signal_connect(view, "load-failed", G_CALLBACK(&WebKitSignals::LoadFailed), this));
    webkitHandlers_.push_back(
        g_signal_connect(view, "decide-policy", G_CALLBACK(&WebKitSignals::DecidePolicy), this));
    if (!signInsToUser) {
        webkitHandlers_.push_back(
            g_signal_connect(view, "authenticate", G_CALLBACK(&WebKitSignals::Authenticate), this));
    }
    webkitHandlers_.push_back(g_signal_connect(view, "load-failed-with-tls-errors",
                                               G_CALLBACK(&WebKitSignals::CertificateRefused), this));
    webkitHandlers_.push_back(
        g_signal_connect(view, "web-process-terminated", G_CALLBACK(&WebKitSignals::ProcessEnded), this));
}

AddressLoader::~AddressLoader() {
    for (sigc::connection& connection : connections_) {
        connection.disconnect();
    }
    for (unsigned long handler : webkitHandlers_) {
        g_signal_handler_disconnect(browser_.View(), handler);
    }
}

bool AddressLoader::QuietFor(std::chrono::milliseconds span) {
    if (webkit_web_view_is_loading(browser_.View())) {
        idleSince_.reset();
        return false;
    }
    const auto now = Clock::now();
    if (!idleSince_) {
        idleSince_ = now;
    }
    return now - *idleSince_ >= span;
}

void AddressLoader::Settle() {
    listening_ = false;
    if (webkit_web_view_is_loading(browser_.View())) {
        browser_.Stop();
        RunMainLoopUntil([this] { return !webkit_web_view_is_loading(browser_.View()); }, StopLimit);
    }
    // Whatever the stopped page still reports is delivered now, to no one.
    for (int round = 0; round < 10000 && g_main_context_pending(nullptr); ++round) {
        g_main_context_iteration(nullptr, FALSE);
    }
    idleSince_.reset();
}

std::optional<LoadOutcome> AddressLoader::Decide(Clock::time_point start) {
    using Kind = LoadOutcome::Kind;
    Navigation& navigation = current_;
    const auto now = Clock::now();
    if (hooks_.Abandon && hooks_.Abandon()) {
        return LoadOutcome{Kind::Failed, "Interrupted"};
    }
    if (navigation.Failure) {
        // WebKit's error page follows most failures; wait for it, so that none of its
        // events reach the next address.
        if (!navigation.FailureSeen) {
            navigation.FailureSeen = now;
        }
        if (navigation.CompletedUrl || QuietFor(Quiet) || now - start >= limits_.MaxWait ||
            now - *navigation.FailureSeen >= FailureSettle) {
            return LoadOutcome{Kind::Failed, *navigation.Failure};
        }
        return std::nullopt;
    }
    if (!navigation.Started && !navigation.CompletedUrl && now - start >= StartLimit &&
        !webkit_web_view_is_loading(browser_.View())) {
        return LoadOutcome{Kind::Failed, "not a web address"};
    }
    if (navigation.CompletedUrl) {
        if (*navigation.CompletedUrl == BlankPage) {
            return LoadOutcome{Kind::Failed, "The page is blank (about:blank); nothing to capture"};
        }
        return LoadOutcome{Kind::Complete, {}};
    }
    if (takeAsItStands_) {
        if (navigation.Committed) {
            return LoadOutcome{Kind::AsItStands, "taken as it stood when asked"};
        }
        return LoadOutcome{Kind::Failed, "Nothing of the page had arrived when it was taken"};
    }
    const bool timedOut = limits_.Timeout.count() > 0 && navigation.FirstTransferDone &&
                          now - *navigation.FirstTransferDone >= limits_.Timeout;
    if (timedOut && navigation.Committed) {
        // Counted from the first transfer, whatever arrives later.
        return LoadOutcome{Kind::AsItStands,
                           "captured " + Seconds(limits_.Timeout) + " after its first transfer completed"};
    }
    if (now - start >= limits_.MaxWait) {
        if (navigation.Committed) {
            return LoadOutcome{Kind::AsItStands,
                               "captured while still loading after " + Seconds(limits_.MaxWait)};
        }
        return LoadOutcome{Kind::Failed, "No answer within " + Seconds(limits_.MaxWait)};
    }
    return std::nullopt;
}

void AddressLoader::AnswerSignInWith(const SignIn& signIn, std::string givenAs) {
    signIn_ = signIn;
    signInGivenAs_ = std::move(givenAs);
}

void AddressLoader::NoteAcceptedCertificate(LoadOutcome& outcome) {
    GTlsCertificate* certificate = nullptr;
    GTlsCertificateFlags problems{};
    // A certificate with problems got this far only because the user accepts them.
    if (outcome.Result == LoadOutcome::Kind::Failed ||
        !webkit_web_view_get_tls_info(browser_.View(), &certificate, &problems) || problems == 0) {
        return;
    }
    std::string note = "certificate not trusted (" + TlsProblemText(problems) + "), accepted";
    if (!advice_.Insecure.empty()) {
        note += " by " + advice_.Insecure;
    }
    outcome.Reason = outcome.Reason.empty() ? note : outcome.Reason + "; " + note;
}

LoadOutcome AddressLoader::Load(const std::string& address) {
    return LoadWith(CompleteAddress(address), [&] { browser_.Navigate(address); });
}

LoadOutcome AddressLoader::LoadHtml(const std::string& html, const std::string& base) {
    return LoadWith(base, [&] {
        GBytes* bytes = g_bytes_new(html.data(), html.size());
        // Bytes rather than text: the page's own charset decides, as for a page from a server.
        webkit_web_view_load_bytes(browser_.View(), bytes, "text/html", nullptr, base.c_str());
        g_bytes_unref(bytes);
    });
}

LoadOutcome AddressLoader::LoadWith(const std::string& requested, const std::function<void()>& start) {
    Settle();
    current_ = Navigation{};
    current_.Requested = requested;
    takeAsItStands_ = false;
    idleSince_.reset();
    listening_ = true;
    const auto started = Clock::now();
    try {
        start();
    } catch (const Error& error) {
        listening_ = false;
        return LoadOutcome{LoadOutcome::Kind::Failed, error.what()};
    }
    for (;;) {
        if (std::optional<LoadOutcome> outcome = Decide(started)) {
            listening_ = false;
            if (outcome->Result != LoadOutcome::Kind::Failed) {
                outcome->HttpStatus = MainDocumentStatus(browser_.View());
            }
            NoteAcceptedCertificate(*outcome);
            return *outcome;
        }
        if (hooks_.Progress) {
            hooks_.Progress(webkit_web_view_get_estimated_load_progress(browser_.View()));
        }
        // Wakes at the next tick, or at once when the document completes.
        RunMainLoopUntil([&] { return current_.CompletedUrl.has_value() || takeAsItStands_; }, Tick);
    }
}

}  // namespace quoralt
