#pragma once

#include <sigc++/connection.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "capture/SiteAccess.h"
#include "capture/WebBrowser.h"

namespace quoralt {

struct LoadLimits {
    // After the first completed transfer, the page is taken as it stands; 0: never.
    std::chrono::seconds Timeout{0};
    // From the start of the navigation, the page is taken as it stands.
    std::chrono::seconds MaxWait{120};
};

// How the front end's user can change an outcome, named in its reasons; empty: not named.
struct LoadAdvice {
    std::string SignIn;    // how to give a user name and password ("--authentication USER:PASSWORD")
    std::string Insecure;  // how to accept a certificate that is not trusted ("--insecure")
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
// they alone tell: why a load failed, whether the page committed, refused ports. Both
// front ends load through it: the window's list and quoralt-grab.
class AddressLoader {
public:
    struct Hooks {
        // Called about ten times a second while an address loads, with WebKit's
        // estimate from 0 to 1.
        std::function<void(double progress)> Progress;
        // True when the wait should end at once (the run is being abandoned).
        std::function<bool()> Abandon;
    };

    // Sign-ins are answered by the loader (AnswerSignInWith, else refused) unless
    // signInsToUser, when the engine's own sign-in box asks the user.
    AddressLoader(WebBrowser& browser, LoadLimits limits, Hooks hooks, LoadAdvice advice = {},
                  bool signInsToUser = false);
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

    // Ends the current Load's wait with the page as it stands ("Grab now!"); an address
    // that has shown nothing of its own yet fails instead.
    void TakeAsItStands() { takeAsItStands_ = true; }

    // Answers the sign-in of each address's own host (not of other hosts, nor after a
    // redirect to one) once per realm. Without it every sign-in is refused; either way
    // a refused sign-in of the document fails the address at once.
    // givenAs names where the sign-in came from, for the reason when it was not used.
    void AnswerSignInWith(const SignIn& signIn, std::string givenAs);

private:
    struct Navigation {
        std::string Requested;
        bool Started = false;  // any load event came
        bool Committed = false;
        std::optional<std::string> Failure;
        // The failure is a bare "cancelled", which a refused certificate may still name.
        bool FailureUnnamed = false;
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
    LoadAdvice advice_;
    std::optional<SignIn> signIn_;
    std::string signInGivenAs_;
    bool takeAsItStands_ = false;
    bool listening_ = false;
    Navigation current_;
    std::optional<std::chrono::steady_clock::time_point> idleSince_;
    std::vector<sigc::connection> connections_;
    std::vector<unsigned long> webkitHandlers_;
};

}  // namespace quoralt
