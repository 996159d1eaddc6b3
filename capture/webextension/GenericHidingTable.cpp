/*
 * Parses a tab-separated table of hide and off lines, then answers which selectors apply to the
 * names a page holds. The constructor fills an index from key to selectors and a list of page
 * exceptions, which the queries only read. Markup is first reduced to a list of names, whose keys
 * are lowered and looked up once each, and selectors switched off on the page's host are dropped.
 * Selector queries do not consult the page exceptions, so a caller has to ask OffFor as well.
 */
#include "capture/webextension/GenericHidingTable.h"

#include <glib.h>

#include <algorithm>
#include <unordered_set>

namespace quoralt {

// An exception for whole pages: by the page's address, on some sites, or on all but some.
struct GenericHidingTable::PageException {
    // Owned by the exception. When set, it alone decides and the sites are not looked at.
    GRegex* Address = nullptr;
    std::vector<std::string> Sites;
    bool AllButSites = false;

    ~PageException() {
        if (Address != nullptr) {
            g_regex_unref(Address);
        }
    }
    bool Covers(std::string_view address, std::string_view host) const {
        if (Address != nullptr) {
            // GRegex is given a terminated string here, which a string_view does not promise.
            const std::string text(address);
            return g_regex_match(Address, text.c_str(), GRegexMatchFlags(0), nullptr);
        }
        // The comparison flips the answer for AllButSites: with a.example listed, a.example gives
        // true != true and is not covered, while b.example gives false != true and is.
        return HostIsOneOf(host, Sites) != AllButSites;
    }
};

namespace {

// Empty parts are kept and at least one part is returned, so the first field of a line can be read
// without a check. The parts are views into text and live no longer than it does.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::vector<std::string> Sites(std::string_view list) {
    std::vector<std::string> sites;
    for (std::string_view site : Split(list, ',')) {
        // An empty site would match a page without a host, so it is dropped.
        if (!site.empty()) {
            sites.emplace_back(site);
        }
    }
    return sites;
}

// Lowers ASCII letters only, whatever the locale; the bytes of other characters stay as they are.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
    return lower;
}

}  // namespace

std::string HostOfAddress(std::string_view address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    std::string_view rest = address.substr(scheme + 3);
    // The path, query and fragment go first, since an @ or a colon in them would mislead the steps
    // below.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t user = rest.rfind('@');
    if (user != std::string_view::npos) {
        rest = rest.substr(user + 1);
    }
    // A bracketed IPv6 host has colons of its own, so it is kept up to its bracket instead of
    // being cut at the first colon. Without a closing bracket the result is empty.
    if (!rest.empty() && rest.front() == '[') {
        return Lower(rest.substr(0, rest.find(']') + 1));
    }
    return Lower(rest.substr(0, rest.find(':')));
}

// The dot check keeps nota.example from passing as a site under a.example. Case is compared
// exactly, so sites have to be in lower case like the host.
bool HostIsOneOf(std::string_view host, const std::vector<std::string>& sites) {
    return std::any_of(sites.begin(), sites.end(), [&](const std::string& site) {
        return host == site || (host.size() > site.size() && host.ends_with(site) &&
                                host[host.size() - site.size() - 1] == '.');
    });
}

GenericHidingTable::GenericHidingTable(std::string_view text) : text_(text) {
    // Splits the member and not the argument: the keys and selector texts stored below are views
    // that must stay valid as long as the table.
    for (std::string_view line : Split(text_, '\n')) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Blank lines and lines starting with an exclamation mark are skipped without counting as
        // unread.
        if (line.empty() || line.front() == '!') {
            continue;
        }
        const std::vector<std::string_view> fields = Split(line, '\t');
        if (fields[0] == "hide" && fields.size() >= 3 && !fields[1].empty() && !fields[2].empty()) {
            // The converter writes keys in lower case; another key can never be asked for.
            byKey_[fields[1]].push_back(selectors_.size());
            // The key was given selectors_.size() just before, which is the index this entry
            // takes, so the two steps must keep their order. A missing fourth field means the
            // selector is off nowhere.
            selectors_.push_back(
                {fields[2], fields.size() > 3 ? Sites(fields[3]) : std::vector<std::string>{}});
            continue;
        }
        if (fields[0] == "off" && fields.size() == 3) {
            auto exception = std::make_unique<PageException>();
            if (fields[1] == "url") {
                const std::string pattern(fields[2]);
                // Raw mode matches bytes, so an address that is not valid UTF-8 can still be
                // tested.
                exception->Address =
                    g_regex_new(pattern.c_str(), GRegexCompileFlags(G_REGEX_CASELESS | G_REGEX_RAW),
                                GRegexMatchFlags(0), nullptr);
                if (exception->Address != nullptr) {
                    pageExceptions_.push_back(std::move(exception));
                    continue;
                }
            } else if (fields[1] == "sites" || fields[1] == "unless-sites") {
                exception->Sites = Sites(fields[2]);
                exception->AllButSites = fields[1] == "unless-sites";
                pageExceptions_.push_back(std::move(exception));
                continue;
            }
        }
        // Reached by each line that no branch above took, including an address pattern that failed
        // to compile.
        ++unread_;
    }
}

// Defined here because destroying the exceptions needs the complete PageException, which the
// header only declares.
GenericHidingTable::~GenericHidingTable() = default;

bool GenericHidingTable::OffFor(std::string_view pageAddress) const {
    const std::string host = HostOfAddress(pageAddress);
    return std::any_of(pageExceptions_.begin(), pageExceptions_.end(),
                       [&](const auto& exception) { return exception->Covers(pageAddress, host); });
}

void GenericHidingTable::AddSelectorsOf(std::string_view key, std::string_view host,
                                        std::string& found) const {
    const auto entries = byKey_.find(key);
    if (entries == byKey_.end()) {
        return;
    }
    for (const std::size_t index : entries->second) {
        const Selector& selector = selectors_[index];
        if (HostIsOneOf(host, selector.OffSites)) {
            continue;
        }
        // The line break goes before each selector but the first, so the text has no trailing one,
        // also across several calls with the same found.
        if (!found.empty()) {
            found += '\n';
        }
        found += selector.Text;
    }
}

std::string GenericHidingTable::SelectorsFor(std::string_view keys, std::string_view pageAddress) const {
    const std::string host = HostOfAddress(pageAddress);
    std::unordered_set<std::string> asked;
    std::string found;
    for (std::string_view key : Split(keys, ' ')) {
        std::string lower = Lower(key);
        // Skips the empty parts that doubled spaces leave, and looks up .Ad and .ad only once.
        if (!key.empty() && asked.insert(lower).second) {
            AddSelectorsOf(lower, host, found);
        }
    }
    return found;
}

std::string GenericHidingTable::SelectorsForMarkup(std::string_view markup,
                                                   std::string_view pageAddress) const {
    return SelectorsFor(NamesInMarkup(markup), pageAddress);
}

// Scans the text for attribute values without parsing the elements: id="Top" class="Ad box ad"
// gives #top .ad .box, in order of first appearance.
std::string NamesInMarkup(std::string_view markup) {
    std::unordered_set<std::string> seen;
    std::string names;
    auto add = [&](char mark, std::string_view name) {
        if (name.empty()) {
            return;
        }
        std::string key = mark + Lower(name);
        if (seen.insert(key).second) {
            if (!names.empty()) {
                names += ' ';
            }
            names += key;
        }
    };
    for (std::size_t at = markup.find("=\""); at != std::string_view::npos; at = markup.find("=\"", at + 2)) {
        // Only " class=" and " id=" start an attribute of those names.
        char mark = 0;
        std::size_t nameStart = 0;
        // Six and not five, so that a character stands before the name for the white space test
        // below to read.
        if (at >= 6 && markup.substr(at - 5, 5) == "class") {
            mark = '.';
            nameStart = at - 5;
        } else if (at >= 3 && markup.substr(at - 2, 2) == "id") {
            mark = '#';
            nameStart = at - 2;
        }
        // Rejects longer names that merely end alike, such as data-id, where a hyphen precedes the
        // id.
        if (mark == 0 || !g_ascii_isspace(markup[nameStart - 1])) {
            continue;
        }
        const std::size_t valueStart = at + 2;
        // A value without a closing quote runs to the end of the markup.
        const std::size_t valueEnd = markup.find('"', valueStart);
        const std::string_view value = markup.substr(
            valueStart, valueEnd == std::string_view::npos ? std::string_view::npos : valueEnd - valueStart);
        if (mark == '#') {
            // An id with white space in it is no name a #selector can match, and would
            // split in the list of names.
            if (std::none_of(value.begin(), value.end(), [](char c) { return g_ascii_isspace(c); })) {
                add(mark, value);
            }
            continue;
        }
        std::size_t start = 0;
        while (start < value.size()) {
            while (start < value.size() && g_ascii_isspace(value[start])) {
                ++start;
            }
            std::size_t end = start;
            while (end < value.size() && !g_ascii_isspace(value[end])) {
                ++end;
            }
            // White space at the end of the value leaves an empty name here, which add ignores.
            add(mark, value.substr(start, end - start));
            start = end;
        }
    }
    return names;
}

}  // namespace quoralt
