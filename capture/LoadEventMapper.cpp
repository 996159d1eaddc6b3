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
    started_ = true;
    committed_ = false;
    failed_ = false;
    errorPageFollows_ = false;
    events.push_back({BrowserEventKind::DownloadBegin, {}});
    return events;
}

std::vector<BrowserEvent> LoadEventMapper::Committed() {
    if (!started_ || committed_) {
        return {};
    }
    committed_ = true;
    return {{BrowserEventKind::DownloadComplete, {}}, {BrowserEventKind::DownloadBegin, {}}};
}

void LoadEventMapper::Failed(bool errorPageFollows) {
    failed_ = true;
    errorPageFollows_ = errorPageFollows;
}

LoadEventMapper::FinishOutcome LoadEventMapper::Finished(const std::string& finalUri) {
    FinishOutcome outcome;
    if (!started_) {
        return outcome;
    }
    started_ = false;
    outcome.Events.push_back({BrowserEventKind::DownloadComplete, {}});
    if ((failed_ && errorPageFollows_) || !committed_) {
        return outcome;
    }
    const bool refused = finalUri == BlankAddress && !requested_.empty() && requested_ != BlankAddress;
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
