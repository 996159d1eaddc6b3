#include "capture/LoadEventMapper.h"

namespace quoralt {

namespace {
constexpr const char* BlankAddress = "about:blank";
}

std::vector<BrowserEvent> LoadEventMapper::Started(const std::string& requestedUri) {
    std::vector<BrowserEvent> events;
    if (started_) {
        // A new load replaced one that never finished: close its transfer.
        events.push_back({BrowserEventKind::DownloadComplete, {}});
    }
    requested_ = requestedUri;
    committedUri_.clear();
    started_ = true;
    committed_ = false;
    failure_.reset();
    events.push_back({BrowserEventKind::DownloadBegin, {}});
    return events;
}

std::vector<BrowserEvent> LoadEventMapper::Committed(const std::string& committedUri) {
    if (!started_ || committed_) {
        return {};
    }
    committed_ = true;
    committedUri_ = committedUri;
    return {{BrowserEventKind::DownloadComplete, {}}, {BrowserEventKind::DownloadBegin, {}}};
}

void LoadEventMapper::Failed(LoadFailure failure) {
    if (started_) {
        failure_ = failure;
    }
}

LoadEventMapper::FinishOutcome LoadEventMapper::Finished(const std::string& finalUri, bool newerLoadPending) {
    FinishOutcome outcome;
    if (!started_) {
        return outcome;
    }
    started_ = false;
    outcome.Events.push_back({BrowserEventKind::DownloadComplete, {}});
    if (!committed_ || failure_ == LoadFailure::ErrorPageFollows || newerLoadPending) {
        return outcome;
    }
    // Only what this load committed tells a refused address: by now the
    // browser's address may already be that of a newer navigation.
    const bool refused = committedUri_ == BlankAddress && !requested_.empty() && requested_ != BlankAddress;
    if (!refused) {
        blockedPageShownFor_.clear();
        outcome.Events.push_back({BrowserEventKind::DocumentComplete, finalUri});
    } else if (blockedPageShownFor_ != requested_) {
        blockedPageShownFor_ = requested_;
        outcome.ShowBlockedPageFor = requested_;
    } else {
        // The error page itself was refused: report the address anyway, once.
        blockedPageShownFor_.clear();
        outcome.Events.push_back({BrowserEventKind::DocumentComplete, requested_});
    }
    return outcome;
}

}  // namespace quoralt
