#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quoralt {

// The generic element hiding of the ad-blocking list, as the converter writes it
// beside WebKit's lists: each selector under the class (".name") or id ("#name") it
// requires, in lower case, with the sites where it is off, and the exceptions that
// turn generic hiding off on whole pages. The page's script asks for the selectors of
// the names its document holds, so only those are ever matched against the page.
class GenericHidingTable {
public:
    // Reads the table's text. Lines it cannot read (an unknown kind, a missing field,
    // an address pattern that does not compile) are left out and counted.
    explicit GenericHidingTable(std::string_view text);
    ~GenericHidingTable();
    GenericHidingTable(const GenericHidingTable&) = delete;
    GenericHidingTable& operator=(const GenericHidingTable&) = delete;

    // Whether an exception turns generic hiding off on the page at this address (the
    // top-level page's, also for its frames).
    bool OffFor(std::string_view pageAddress) const;

    // The selectors under any of the keys (separated by spaces, in any case) that
    // are not off on the page at pageAddress, each once, one a line.
    std::string SelectorsFor(std::string_view keys, std::string_view pageAddress) const;
    // The same for the names of the elements in markup (an element's outerHTML).
    std::string SelectorsForMarkup(std::string_view markup, std::string_view pageAddress) const;

    std::size_t SelectorCount() const { return selectors_.size(); }
    std::size_t UnreadLines() const { return unread_; }

private:
    struct Selector {
        std::string_view Text;
        std::vector<std::string> OffSites;
    };
    struct PageException;

    void AddSelectorsOf(std::string_view key, std::string_view host, std::string& found) const;

    // The table's text, which the selectors and keys point into.
    const std::string text_;
    std::vector<Selector> selectors_;
    std::unordered_map<std::string_view, std::vector<std::size_t>> byKey_;
    std::vector<std::unique_ptr<PageException>> pageExceptions_;
    std::size_t unread_ = 0;
};

// The classes (".name") and ids ("#name") that the elements of markup carry, in lower
// case, separated by spaces, each once. Markup is as an element's outerHTML gives it:
// attributes in double quotes. Text that merely looks like an attribute adds names
// that match nothing.
std::string NamesInMarkup(std::string_view markup);

// The host name of an address in lower case ("" when it has none), and whether it is
// one of the sites or under one ("a.example" for a.example and www.a.example).
std::string HostOfAddress(std::string_view address);
bool HostIsOneOf(std::string_view host, const std::vector<std::string>& sites);

}  // namespace quoralt
