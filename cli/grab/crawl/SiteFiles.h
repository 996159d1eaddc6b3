#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "capture/SiteAccess.h"

namespace quoralt {

// How the run's owner asks a server for a small file of the site itself.
struct SiteFileRequest {
    std::string UserAgent;
    std::vector<HttpHeader> Headers;  // --http-header
    bool AcceptAnyCertificate = false;
    std::size_t MostBytes = 0;
    // The whole answer, however slowly it trickles in.
    std::chrono::seconds Limit{15};
};

struct SiteFileAnswer {
    // 0: no answer; Failure says why.
    int HttpStatus = 0;
    std::string Failure;
    std::string ContentType;
    std::string Body;
    // The file was longer than MostBytes; Body holds its start.
    bool Cut = false;
};

// Fetches address (http: or https:) with libsoup, following redirects. Never throws.
SiteFileAnswer FetchSiteFile(const std::string& address, const SiteFileRequest& request);

}  // namespace quoralt
