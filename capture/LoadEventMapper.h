#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quoralt {

enum class BrowserEventKind { DownloadBegin, DownloadComplete, DocumentComplete };

struct BrowserEvent {
    BrowserEventKind Kind;
    std::string Url;  // DocumentComplete only

    bool operator==(const BrowserEvent&) const = default;
};

// How a top-level load failed, as far as the events depend on it.
enum class LoadFailure {
    Cancelled,         // stopped, or cut short by a newer navigation
    ErrorPageFollows,  // WebKit loads its own error page for the address next
    NoErrorPage,       // any other failure WebKit shows nothing for
};

// Turns WebKit's top-level load steps into the browser events the program
// expects. No WebKit here, so the rules can be followed step by step:
// - STARTED opens a transfer (begin); COMMITTED ends it (complete) and opens
//   the transfer of the page's content (begin); FINISHED ends that (complete).
//   So a page that never finishes loading still shows a completed transfer.
// - FINISHED of a committed load gives one DocumentComplete with the address,
//   also when the user stopped it: what arrived so far is the document.
// - A load that a newer navigation cut short gives none: WebKit is already
//   loading the newer one when the old one finishes, and only the newest
//   navigation completes a document.
// - A failed load that WebKit follows with its error page gives its
//   DocumentComplete when that page finishes (the error page carries the
//   failing address). A load stopped before it committed gives none: the
//   previous document is still shown and was already reported.
// - WebKit refuses some ports silently and commits about:blank instead of
//   the address: the owner is asked to show an error page for the address
//   that was asked for. A load that asked for about:blank is an ordinary page.
class LoadEventMapper {
public:
    struct FinishOutcome {
        std::vector<BrowserEvent> Events;
        // Set when the owner should show an error page for this address.
        std::optional<std::string> ShowBlockedPageFor;
    };

    std::vector<BrowserEvent> Started(const std::string& requestedUri);
    std::vector<BrowserEvent> Committed(const std::string& committedUri);
    void Failed(LoadFailure failure);
    // newerLoadPending: the browser is already busy with a newer top-level
    // navigation as this load finishes.
    FinishOutcome Finished(const std::string& finalUri, bool newerLoadPending);

private:
    std::string requested_;
    std::string committedUri_;
    bool started_ = false;
    bool committed_ = false;
    std::optional<LoadFailure> failure_;
    std::string blockedPageShownFor_;
};

}  // namespace quoralt
