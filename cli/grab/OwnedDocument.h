#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "cli/grab/CommandLineSettings.h"
#include "cli/grab/GrabOptions.h"
#include "cli/grab/OutputPlan.h"
#include "output/CaptureSession.h"

namespace quoralt {

// The PDF document of a run, held by the process that owns the run. Workers hand their
// pages over as files (PageHandOver.h); each is added as the run's order reaches it, so
// a finished page waits on disk, never in memory; and each page's images go to the
// document's file as it is added (WriteAsAdded). Pages go through the same writer and
// settings as Save: the same page objects the window would write.
class OwnedDocument {
public:
    OwnedDocument(const GrabOptions& options, const OutputPlan& plan, const Clock& clock);
    ~OwnedDocument();
    OwnedDocument(const OwnedDocument&) = delete;
    OwnedDocument& operator=(const OwnedDocument&) = delete;

    // Creates the document file and the private hand-over folder beside it. Throws
    // Error when either cannot be made.
    void Open();
    const std::string& HandOverFolder() const { return handOverFolder_; }
    // Adds the page handed over in the file, then removes the file. Throws Error when
    // it cannot be read or written; the document keeps its earlier pages.
    // pageAddresses: the addresses that name the page (as given, after redirects); in a
    // crawl, links to them jump to this page once the document is complete.
    SavedPage Add(const std::string& handOverFile, const std::vector<std::string>& pageAddresses = {});
    // Completes the document. One without a page is no PDF a reader can open, so its
    // file is removed instead; returns false then. Throws Error when it cannot be written.
    bool Finish();

private:
    // For a crawl: links to the document's own pages, found by their addresses.
    PdfLinkTargets LinkTargets(const GrabOptions& options);

    CommandLineSettings settings_;
    OutputPlan plan_;
    const Clock& clock_;
    // A crawl's pages by SamePageKey, each the number of its picture in the document.
    std::map<std::string, std::size_t> pictureOf_;
    std::size_t pictures_ = 0;
    CaptureSession session_;
    std::string handOverFolder_;
};

}  // namespace quoralt
