#pragma once

#include <sigc++/connection.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "capture/WebBrowser.h"
#include "cli/grab/ServerAccess.h"

namespace quoralt {

struct LoadLimits {
    // After the first completed transfer, the page is taken as it stands; 0: never.
    std::chrono::seconds Timeout{0};
    // From the start of the navigation, the page is taken as it stands.
    std::chrono::seconds MaxWait{120};
};

// How loading one address ended.
struct LoadOutcome {
    enum class Kind {
        Complete,    // the document completed
        AsItStands,  // a limit passed; the page shows what has arrived so far
        Failed,      // nothing to capture; Reason says why
    };
    Kind Result = Kind::Failed;
    std::string Reason;
    // The HTTP status of the main document; 0 when it came by another scheme (file:,
    // data:) or none arrived.
    int HttpStatus = 0;
};

// Loads one address after another into a browser and tells when each can be captured.
// Besides the browser layer's events it listens to WebKit's own load signals, for what
// they alone tell: why a load failed, whether the page committed, refused ports.
class AddressLoader {
public:
    struct Hooks {
        // Called about ten times a second while an address loads, with WebKit's
        // estimate from 0 to 1.
        std::function<void(double progress)> Progress;
        // True when the wait should end at once (the run is being abandoned).
        std::function<bool()> Abandon;
    };

    AddressLoader(WebBrowser& browser, LoadLimits limits, Hooks hooks);
    ~AddressLoader();
    AddressLoader(const AddressLoader&) = delete;
    AddressLoader& operator=(const AddressLoader&) = delete;

    // Navigates and waits until the page can be captured or has failed. Returns
    // within the limits; a previous page still loading is stopped first.
    LoadOutcome Load(const std::string& address);
    // The same for a page given as HTML, its relative links resolved against base.
    LoadOutcome LoadHtml(const std::string& html, const std::string& base);

    // Stops whatever is loading and lets its last events pass unheard.
    void Settle();

    // Answers the sign-in of each address's own host (not of other hosts, nor after a
    // redirect to one) once per realm. Without it every sign-in is refused; either way
    // a refused sign-in of the document fails the address at once.
    void AnswerSignInWith(const SignIn& signIn);

private:
    struct Navigation {
        std::string Requested;
        bool Started = false;  // any load event came
        bool Committed = false;
        std::optional<std::string> Failure;
        std::optional<std::chrono::steady_clock::time_point> FailureSeen;
        std::optional<std::string> CompletedUrl;
        std::optional<std::chrono::steady_clock::time_point> FirstTransferDone;
        std::set<std::string> AnsweredRealms;
    };

    struct WebKitSignals;
    friend struct WebKitSignals;

    LoadOutcome LoadWith(const std::string& requested, const std::function<void()>& start);
    std::optional<LoadOutcome> Decide(std::chrono::steady_clock::time_point start);
    bool QuietFor(std::chrono::milliseconds span);
    // A page loaded despite its certificate's problems says so in its reason.
    void NoteAcceptedCertificate(LoadOutcome& outcome);

    WebBrowser& browser_;
    LoadLimits limits_;
    Hooks hooks_;
    std::optional<SignIn> signIn_;
    bool listening_ = false;
    Navigation current_;
    std::optional<std::chrono::steady_clock::time_point> idleSince_;
    std::vector<sigc::connection> connections_;
    std::vector<unsigned long> webkitHandlers_;
};

}  // namespace quoralt
