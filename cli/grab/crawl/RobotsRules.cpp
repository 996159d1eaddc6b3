/*
 * Turns the text of a robots.txt into a flat list of rules for one crawler and answers whether a
 * path may be visited. The constructor first collects all groups, since only then is it known
 * whether one names this crawler or the "*" groups apply, and then merges the chosen ones.
 * Patterns are normalised on the way in, so Allows can compare them byte by byte with an address
 * that is already escaped.
 */
#include "cli/grab/crawl/RobotsRules.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "cli/common/CommandLine.h"

namespace quoralt {
namespace {

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\f\v") - first + 1);
}

// Escapes in upper case, bytes beyond ASCII escaped: as the addresses are written.
std::string NormalPattern(std::string_view pattern) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const auto byte = static_cast<unsigned char>(pattern[i]);
        // An existing escape is kept and only its case changed, so "%c3" becomes "%C3". A "%"
        // without two hex digits after it is copied as it stands.
        if (pattern[i] == '%' && i + 2 < pattern.size() &&
            std::isxdigit(static_cast<unsigned char>(pattern[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(pattern[i + 2]))) {
            out += '%';
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[i + 1])));
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[i + 2])));
            i += 2;
        } else if (byte >= 0x80 || byte <= 0x20) {
            // The two halves of the byte index the digit table: 0xC3 gives "C" and "3", a space
            // gives "%20".
            out += '%';
            out += Digits[byte >> 4];
            out += Digits[byte & 0xF];
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Whether the pattern matches the start of path (all of it when it ends in "$").
bool Matches(std::string_view pattern, std::string_view path) {
    const bool anchored = !pattern.empty() && pattern.back() == '$';
    if (anchored) {
        pattern.remove_suffix(1);
    }
    // Greedy wildcard matching with one backtracking point, linear in practice.
    std::size_t p = 0, s = 0, star = std::string_view::npos, mark = 0;
    while (s < path.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = s;
        } else if (p < pattern.size() && pattern[p] == path[s]) {
            ++p;
            ++s;
        } else if (p == pattern.size() && !anchored) {
            // The pattern is used up with path left over, which is enough for a prefix match. An
            // anchored pattern must go on to backtrack or fail.
            return true;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            s = ++mark;
        } else {
            return false;
        }
    }
    // Stars left when the path has ended match the empty run.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// One block of the file: the agent names that share it, its rules in file order (true means allow)
// and its delay, if a usable one was given.
struct Group {
    std::vector<std::string> Agents;
    std::vector<std::pair<bool, std::string>> Rules;
    std::optional<double> CrawlDelay;
};

}  // namespace

RobotsRules::RobotsRules(std::string_view text, const std::vector<std::string>& agents) {
    std::vector<Group> groups;
    bool inAgents = false;  // the last line was a User-agent line
    std::size_t start = 0;
    while (start < text.size()) {
        // Either character ends a line, so "\r\n" yields an extra empty line. That has no colon
        // and is skipped without closing a group.
        std::size_t end = text.find_first_of("\r\n", start);
        end = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        line = Trim(line.substr(0, line.find('#')));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string key = Lower(std::string(Trim(line.substr(0, colon))));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (key == "user-agent") {
            // Consecutive User-agent lines share a group: agents a and b, a rule, then agent c
            // gives the groups {a, b} and {c}.
            if (!inAgents) {
                groups.emplace_back();
            }
            inAgents = true;
            groups.back().Agents.push_back(Lower(std::string(value)));
            continue;
        }
        // Handled before inAgents is cleared, so a Sitemap line between two User-agent lines does
        // not split their group.
        if (key == "sitemap") {
            if (!value.empty()) {
                sitemaps_.emplace_back(value);
            }
            continue;
        }
        if (groups.empty()) {
            continue;  // a rule before any group names no one
        }
        inAgents = false;
        if (key == "allow" || key == "disallow") {
            groups.back().Rules.emplace_back(key == "allow", NormalPattern(value));
        } else if (key == "crawl-delay") {
            const std::string number(value);
            char* rest = nullptr;
            const double seconds = std::strtod(number.c_str(), &rest);
            // A value without a leading number, below 0 or above 86400 is dropped, and a delay the
            // group already has stays.
            if (rest != number.c_str() && seconds >= 0 && seconds <= 86400) {
                groups.back().CrawlDelay = seconds;
            }
        }
    }
    // The groups naming one of our names; when there are none, those of "*".
    const auto names = [&](const Group& group, bool anyone) {
        return std::any_of(group.Agents.begin(), group.Agents.end(), [&](const std::string& agent) {
            if (anyone) {
                return agent == "*";
            }
            // Only the part before the slash is compared, so "quoralt-grab/1.0" in the file still
            // names this crawler.
            const std::string product = agent.substr(0, agent.find('/'));
            return std::find(agents.begin(), agents.end(), product) != agents.end();
        });
    };
    bool ours = std::any_of(groups.begin(), groups.end(), [&](const Group& g) { return names(g, false); });
    for (const Group& group : groups) {
        // Once a group names this crawler, the "*" groups are passed over entirely, even if the
        // named group has no rules.
        if (!names(group, !ours)) {
            continue;
        }
        for (const auto& [allow, pattern] : group.Rules) {
            if (!pattern.empty()) {  // an empty Disallow allows everything
                rules_.push_back(Rule{allow, pattern});
            }
        }
        if (group.CrawlDelay) {
            // When several chosen groups give a delay, the longest one wins.
            crawlDelay_ = std::max(crawlDelay_.value_or(0), *group.CrawlDelay);
        }
    }
}

// "/" is a prefix of every path that starts with a slash, so one rule is enough.
RobotsRules RobotsRules::BarringAll() {
    RobotsRules rules;
    rules.rules_.push_back(Rule{false, "/"});
    return rules;
}

bool RobotsRules::Allows(const std::string& pathAndQuery) const {
    if (pathAndQuery == "/robots.txt") {
        return true;
    }
    const Rule* decisive = nullptr;
    for (const Rule& rule : rules_) {
        if (!Matches(rule.Pattern, pathAndQuery)) {
            continue;
        }
        // Length is that of the normalised pattern, wildcards included. With Disallow "/a" and
        // Allow "/a/b", the path "/a/b/c" is allowed because 4 beats 2; at equal length Allow
        // replaces Disallow, whatever their order.
        if (decisive == nullptr || rule.Pattern.size() > decisive->Pattern.size() ||
            (rule.Pattern.size() == decisive->Pattern.size() && rule.Allow)) {
            decisive = &rule;
        }
    }
    return decisive == nullptr || decisive->Allow;
}

std::vector<std::string> RobotsAgentNames(const std::string& userAgent) {
    std::vector<std::string> names{"quoralt-grab"};
    const std::string_view given = Trim(userAgent);
    const std::size_t end = given.find_first_of("/ ;(");
    const std::string product = Lower(std::string(given.substr(0, end)));
    // A user agent that begins with the crawler's own name adds no second entry.
    if (!product.empty() && product != names.front()) {
        names.push_back(product);
    }
    return names;
}

}  // namespace quoralt
