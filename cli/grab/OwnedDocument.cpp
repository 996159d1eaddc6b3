/*
 * Builds one PDF from page pictures that arrive as files. Open creates the document and then a
 * private folder beside it; Add accepts files from that folder alone, appends each as a picture
 * and records which addresses lead to it; Finish closes the document, or discards it when it has
 * no page. The address map is shared with the link callback that the constructor gives to the
 * session, so a link is resolved from what Add has recorded by the time the callback runs.
 */
#include "cli/grab/OwnedDocument.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "base/Error.h"
#include "cli/grab/PageHandOver.h"
#include "cli/grab/crawl/CrawlAddress.h"
#include "image/PageTextJson.h"
#include "image/readers/ImageReaders.h"
#include "output/OutputNames.h"

namespace quoralt {

// The callback from LinkTargets reads pictureOf_, which is declared before session_ and so is
// built earlier and destroyed later.
OwnedDocument::OwnedDocument(const GrabOptions& options, const OutputPlan& plan, const Clock& clock)
    : settings_(options, plan.Format),
      plan_(plan),
      clock_(clock),
      session_(clock, PdfDocumentSeams{{}, {}, true, LinkTargets(options)}) {}

PdfLinkTargets OwnedDocument::LinkTargets(const GrabOptions& options) {
    if (options.CrawlStart.empty()) {
        return {};
    }
    return [this](const std::string& uri) -> std::optional<PdfLinkTarget> {
        const std::optional<std::string> key = SamePageKey(uri);
        const auto picture = key ? pictureOf_.find(*key) : pictureOf_.end();
        if (picture == pictureOf_.end()) {
            return std::nullopt;
        }
        return PdfLinkTarget{picture->second, FragmentOf(uri)};
    };
}

OwnedDocument::~OwnedDocument() {
    if (!handOverFolder_.empty()) {
        std::error_code ignored;  // pages of abandoned captures, if any
        std::filesystem::remove_all(handOverFolder_, ignored);
    }
}

void OwnedDocument::Open() {
    const std::string fileName =
        plan_.File.empty() ? FreeFileName(AutomaticPdfFileName(plan_.Folder, clock_.Now())) : plan_.File;
    session_.OpenPdf(fileName);
    // Beside the document rather than in /tmp, which is often memory.
    const std::filesystem::path folder = std::filesystem::absolute(fileName).parent_path();
    // mkdtemp replaces the X letters in place, so the string must be writable and afterwards holds
    // the folder's real name.
    std::string pattern = (folder / ".quoralt-grab-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        // Taken before DiscardPdf, whose own file calls could change errno.
        const int error = errno;
        session_.DiscardPdf();
        throw Error("Cannot make a folder for the pages in " + folder.string() + ": " + std::strerror(error),
                    ErrorKind::FileAccess, folder.string());
    }
    // Set only after success: while it is empty, Add refuses every file and the destructor removes
    // nothing.
    handOverFolder_ = pattern;
}

SavedPage OwnedDocument::Add(const std::string& handOverFile, const std::vector<std::string>& pageAddresses) {
    // Only a page of our own folder is read, and removed.
    if (handOverFolder_.empty() || !handOverFile.starts_with(handOverFolder_ + "/")) {
        throw Error("A worker handed over a page from outside the run's folder", ErrorKind::InvalidInput);
    }
    const RasterImage page = ReadImageFile(handOverFile);
    std::error_code ignored;
    std::filesystem::remove(handOverFile, ignored);
    // The page's text, when the worker took it, lies beside the page.
    const std::string textFile = HandOverTextFile(handOverFile);
    std::optional<PageText> text;
    if (std::filesystem::exists(textFile, ignored)) {
        std::ifstream in(textFile, std::ios::binary);
        const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(textFile, ignored);
        text = ParsePageTextJson(json);
    }
    // If this throws, neither the addresses nor the counter below change, so picture numbers stay
    // in step with the document.
    const SavedPage saved = session_.AddToPdf(page, settings_, text ? &*text : nullptr);
    for (const std::string& address : pageAddresses) {
        if (const std::optional<std::string> key = SamePageKey(address)) {
            // Numbers count from 0, and emplace keeps an existing entry: an address captured as
            // pictures 2 and 5 leads to 2.
            pictureOf_.emplace(*key, pictures_);
        }
    }
    ++pictures_;
    return saved;
}

bool OwnedDocument::Finish() {
    // Nothing is open before Open or after an earlier Finish, and that counts as success.
    if (!session_.State().PdfOpen) {
        return true;
    }
    if (session_.Document().PageCount() == 0) {
        session_.DiscardPdf();
        return false;
    }
    session_.ClosePdf();
    return true;
}

}  // namespace quoralt
