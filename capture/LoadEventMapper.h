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

// Turns WebKit's top-level load steps into the browser events the program
// expects. No WebKit here, so the rules can be followed step by step:
// - STARTED opens a transfer (begin); COMMITTED ends it (complete) and opens
//   the transfer of the page's content (begin); FINISHED ends that (complete).
//   So a page that never finishes loading still shows a completed transfer.
// - FINISHED of a committed load gives one DocumentComplete with the address.
// - A failed load that WebKit follows with its error page gives its
//   DocumentComplete when that page finishes (the error page carries the
//   failing address). A load stopped before it committed gives none: the
//   previous document is still shown and was already reported.
// - WebKit refuses some ports silently and shows about:blank instead: the
//   owner is asked to show an error page for the address that was asked for.
class LoadEventMapper {
public:
    struct FinishOutcome {
        std::vector<BrowserEvent> Events;
        // Set when the owner should show an error page for this address.
        std::optional<std::string> ShowBlockedPageFor;
    };

    std::vector<BrowserEvent> Started(const std::string& requestedUri);
    std::vector<BrowserEvent> Committed();
    // errorPageFollows: WebKit will load its own error page for this failure.
    void Failed(bool errorPageFollows);
    FinishOutcome Finished(const std::string& finalUri);

private:
    std::string requested_;
    bool started_ = false;
    bool committed_ = false;
    bool failed_ = false;
    bool errorPageFollows_ = false;
    std::string blockedPageShownFor_;
};

}  // namespace quoralt
