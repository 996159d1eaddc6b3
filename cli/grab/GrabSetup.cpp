#include "cli/grab/GrabSetup.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "base/Error.h"
#include "base/Version.h"
#include "cli/grab/CookieFile.h"
#include "cli/grab/GalleryPage.h"
#include "cli/grab/LocalInput.h"
#include "cli/grab/crawl/CrawlAddress.h"
#include "output/AddressList.h"
#include "output/SitemapList.h"

namespace quoralt {
namespace {

std::vector<std::string> ReadList(const std::string& fileName) {
    try {
        if (fileName == StandardInputArgument) {
            const std::string text = ReadStandardInput();
            return LooksLikeSitemap(text) ? ParseSitemap(text).Pages : ParseAddressList(text);
        }
        return ReadAddressListFile(fileName);
    } catch (const Error& error) {
        throw Error("cannot read the list " + fileName + ": " + error.what(), error.Kind(),
                    error.Path().empty() ? fileName : error.Path());
    }
}

// Lists are written by people and made by other tools: a line that is empty or blank,
// or whose first non-blank character is "#", names no address.
bool NamesNoAddress(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t\r\f\v");
    return first == std::string::npos || line[first] == '#';
}

}  // namespace

std::optional<int> PrepareGrab(const std::vector<std::string>& arguments, GrabOptions& options,
                               std::vector<FedAddress>& addresses, OutputPlan& plan) {
    try {
        options = ParseGrabArguments(arguments);
        if (options.Help) {
            std::cout << GrabUsage();
            return 0;
        }
        if (options.Version) {
            std::cout << "quoralt-grab " << VersionNumber << "\n";
            return 0;
        }
        if (!options.CookiesFile.empty()) {
            ReadCookieFile(options.CookiesFile);  // a bad file stops the run before it starts
        }
        if (!options.CrawlStart.empty()) {
            // The start as an argument would be taken: a file's path becomes its address.
            options.CrawlStart = AddressesOfArguments({options.CrawlStart}).front();
            CrawlScope(options.CrawlStart, options.CrawlWholeHost);  // no address to crawl stops here
        }
        const std::vector<std::string> all =
            !options.CrawlStart.empty() ? std::vector<std::string>{options.CrawlStart}
            : options.ListFile.empty()  ? AddressesOfArguments(options.Addresses)
                                        : ReadList(options.ListFile);
        addresses.clear();
        // Numbered by their lines in the list as it stands, remarks and blank lines counted.
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!options.ListFile.empty() && NamesNoAddress(all[i])) {
                continue;
            }
            if (static_cast<int>(i % static_cast<std::size_t>(options.ShardCount)) == options.ShardIndex) {
                addresses.push_back(FedAddress{static_cast<int>(i + 1), all[i]});
            }
        }
        // A crawl's pages are many, as those of a list.
        plan = PlanOutput(options, options.CrawlStart.empty() ? addresses.size()
                                                              : static_cast<std::size_t>(options.MaxPages));
        if (!options.Gallery.empty() && plan.Format == OutputFormat::Pdf) {
            throw Error("--gallery shows the files of a run, one per page, and a PDF document is one file");
        }
        if (!options.Gallery.empty()) {
            CheckGalleryFolder(options.Gallery);
        }
    } catch (const Error& error) {
        std::cerr << "quoralt-grab: " << error.what() << " (see --help)\n";
        return GrabBadCommandLine;
    }
    return std::nullopt;
}

std::string GrabWorkerProgram() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    const fs::path besideUs = folder / "quoralt-grab-worker";
    if (::access(besideUs.c_str(), X_OK) == 0) {
        return besideUs.string();
    }
    return (folder / QUORALT_WORKER_FROM_BINDIR / "quoralt-grab-worker").lexically_normal().string();
}

}  // namespace quoralt
