/*
 * Decides when two addresses mean the same page and which addresses a crawl may enter.
 * ParseCrawlAddress brings an address to normal parts, and the rest builds on those parts:
 * SamePageKey reduces them further to a string for comparison, while CrawlScope compares them with
 * the start's. The key drops details that the parts keep, such as tracking parameters and the
 * query's order. An address that cannot be parsed gives nullopt and lies outside any scope.
 */
#include "cli/grab/crawl/CrawlAddress.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <vector>

#include "base/Error.h"
#include "cli/common/CommandLine.h"

namespace quoralt {
namespace {

bool Unreserved(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Gives -1 for a character that is no hex digit, which NormalEscapes uses to recognise a broken
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Escapes in upper case; an escaped unreserved character written plainly; bytes a URL
// cannot hold (spaces, non-ASCII) escaped.
std::string NormalEscapes(const std::string& text) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A '%' without two hex digits after it is no escape and is copied as it stands by the
        // last branch.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            // "%7e" gives 7 * 16 + 14 = 126, which is "~" and is written plainly. "%2f" gives "/",
            // which is reserved: it stays "%2F", since a plain slash would split the path
            // differently.
            const char decoded = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            if (Unreserved(decoded)) {
                out += decoded;
            } else {
                out += '%';
                out += Digits[HexValue(text[i + 1])];
                out += Digits[HexValue(text[i + 2])];
            }
            // Skips the two digits; the loop's own step passes the '%'.
            i += 2;
        } else if (byte <= 0x20 || byte >= 0x7F) {
            out += '%';
            // The high four bits, then the low four: a space, 0x20, becomes "%20".
            out += Digits[byte >> 4];
            out += Digits[byte & 0xF];
        } else {
            out += text[i];
        }
    }
    return out;
}

// The -1 for file: is also what GLib reports for an address without a port, so both cases end as
// "no port" in ParseCrawlAddress.
int DefaultPort(const std::string& scheme) { return scheme == "http" ? 80 : scheme == "https" ? 443 : -1; }

// Parameters that say where a visitor came from, not what the page shows.
bool Tracking(const std::string& name) {
    static const std::array<const char*, 14> Names = {"fbclid",  "gclid",  "dclid",  "gbraid", "wbraid",
                                                      "msclkid", "mc_cid", "mc_eid", "yclid",  "igshid",
                                                      "_ga",     "_gl",    "twclid", "ttclid"};
    const std::string lower = Lower(name);
    return lower.starts_with("utm_") ||
           std::any_of(Names.begin(), Names.end(), [&](const char* n) { return lower == n; });
}

// Drops empty items and tracking parameters, then sorts by name: "b=2&utm_source=x&a=1" gives
// "a=1&b=2".
std::string KeyQuery(const std::string& query) {
    std::vector<std::string> kept;
    std::size_t start = 0;
    while (start <= query.size()) {
        // With no further '&' the item runs to the end of the query; start then becomes size + 1,
        // which ends the loop.
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string item = query.substr(start, end - start);
        if (!item.empty() && !Tracking(item.substr(0, item.find('=')))) {
            kept.push_back(item);
        }
        start = end + 1;
    }
    // The sort must be stable and look at names alone: in "tag=b&tag=a" the order of the values
    // may matter to the server, so it is kept.
    std::stable_sort(kept.begin(), kept.end(), [](const std::string& a, const std::string& b) {
        return a.substr(0, a.find('=')) < b.substr(0, b.find('='));
    });
    std::string out;
    for (const std::string& item : kept) {
        out += (out.empty() ? "" : "&") + item;
    }
    return out;
}

std::string KeyPath(std::string path) {
    for (const char* index : {"index.html", "index.htm"}) {
        const std::string name = std::string("/") + index;
        // Exactly so: Index.html is another file where names keep their case.
        if (path.ends_with(name)) {
            // The + 1 keeps the slash: "/docs/index.html" has 16 characters and the name 11, so
            // erasing from 6 leaves "/docs/". As the slash is part of the match, "/myindex.html"
            // is left alone.
            path.erase(path.size() - name.size() + 1);
            break;
        }
    }
    return path;
}

std::string Origin(const CrawlAddress& address) {
    std::string out = address.Scheme + "://" + address.Host;
    if (address.Port >= 0) {
        out += ":" + std::to_string(address.Port);
    }
    return out;
}

}  // namespace

std::optional<CrawlAddress> ParseCrawlAddress(const std::string& address) {
    GError* error = nullptr;
    // The encoded flag keeps escapes as written, so an escaped "/" or "&" is still distinct from a
    // real separator when the parts are split later.
    GUri* uri = g_uri_parse(
        address.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), &error);
    if (uri == nullptr) {
        g_clear_error(&error);
        return std::nullopt;
    }
    // Frees the URI on every return below. The getters' strings belong to it, so they are copied
    // into parts.
    const std::unique_ptr<GUri, void (*)(GUri*)> owned(uri, g_uri_unref);
    CrawlAddress parts;
    parts.Scheme = Lower(g_uri_get_scheme(uri));
    if (parts.Scheme != "http" && parts.Scheme != "https" && parts.Scheme != "file") {
        return std::nullopt;
    }
    const char* host = g_uri_get_host(uri);
    parts.Host = Lower(host != nullptr ? host : "");
    // "example.com." and "example.com" name the same host. This runs before the check for an empty
    // host, so a host of nothing but dots is refused too.
    while (!parts.Host.empty() && parts.Host.back() == '.') {
        parts.Host.pop_back();
    }
    if (parts.Host.empty() && parts.Scheme != "file") {
        return std::nullopt;
    }
    const int port = g_uri_get_port(uri);
    parts.Port = port == DefaultPort(parts.Scheme) ? -1 : port;
    parts.Path = NormalEscapes(g_uri_get_path(uri));
    if (parts.Path.empty()) {
        parts.Path = "/";
    }
    const char* query = g_uri_get_query(uri);
    parts.Query = query != nullptr ? NormalEscapes(query) : "";
    return parts;
}

std::optional<std::string> SamePageKey(const std::string& address) {
    const std::optional<CrawlAddress> parts = ParseCrawlAddress(address);
    if (!parts) {
        return std::nullopt;
    }
    const std::string query = KeyQuery(parts->Query);
    return Origin(*parts) + KeyPath(parts->Path) + (query.empty() ? "" : "?" + query);
}

std::string FragmentOf(const std::string& address) {
    const std::size_t hash = address.find('#');
    if (hash == std::string::npos) {
        return {};
    }
    const std::string fragment = address.substr(hash + 1);
    char* decoded = g_uri_unescape_string(fragment.c_str(), nullptr);
    // GLib returns null for an invalid escape; the fragment is then used undecoded.
    std::string out = decoded != nullptr ? decoded : fragment;
    g_free(decoded);
    return out;
}

std::string PathAndQuery(const CrawlAddress& address) {
    return address.Path + (address.Query.empty() ? "" : "?" + address.Query);
}

std::string SiteFile(const CrawlAddress& address, const std::string& name) {
    return Origin(address) + "/" + name;
}

bool NamesADownload(const CrawlAddress& address) {
    static const std::array<const char*, 40> Endings = {
        ".pdf", ".zip", ".gz",   ".tgz", ".bz2",  ".xz",  ".zst",  ".7z",   ".rar",  ".tar",
        ".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp", ".ico",  ".tif",  ".tiff", ".avif",
        ".mp3", ".ogg", ".oga",  ".wav", ".flac", ".mp4", ".webm", ".mkv",  ".avi",  ".mov",
        ".exe", ".msi", ".dmg",  ".deb", ".rpm",  ".apk", ".iso",  ".epub", ".docx", ".xlsx"};
    // Looks at the last path segment alone: neither a folder named "a.zip" nor a query such as
    // "?file=a.pdf" counts.
    const std::size_t slash = address.Path.rfind('/');
    const std::string name = Lower(address.Path.substr(slash == std::string::npos ? 0 : slash + 1));
    return std::any_of(Endings.begin(), Endings.end(), [&](const char* ending) {
        // The name must be longer than the ending, so a segment that is just ".zip" does not
        // count.
        return name.size() > std::string_view(ending).size() && name.ends_with(ending);
    });
}

CrawlScope::CrawlScope(const std::string& start, bool wholeHost) : wholeHost_(wholeHost) {
    const std::optional<CrawlAddress> parts = ParseCrawlAddress(start);
    if (!parts) {
        throw Error("--crawl wants an http:, https: or file: address, not \"" + start + "\"",
                    ErrorKind::InvalidInput);
    }
    start_ = *parts;
    // The last slash is kept: "/docs/page.html" gives "/docs/", which keeps "/docs2/" out of
    // scope. A start of "/docs" gives "/", the whole site.
    folder_ = start_.Path.substr(0, start_.Path.rfind('/') + 1);
}

// Parses the address as the start was parsed, so letter case in the host or a written default port
// makes no difference.
bool CrawlScope::Holds(const std::string& address) const {
    const std::optional<CrawlAddress> parts = ParseCrawlAddress(address);
    return parts && parts->Scheme == start_.Scheme && parts->Host == start_.Host &&
           parts->Port == start_.Port && (wholeHost_ || parts->Path.starts_with(folder_));
}

}  // namespace quoralt
