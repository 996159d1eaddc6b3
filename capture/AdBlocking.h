#pragma once

#include <string>
#include <vector>

#include "capture/WebBrowser.h"

namespace quoralt {

// The shipped ad-blocking lists under the program's data folder: EasyList, converted
// to WebKit's content-blocker rules; the generic element hiding that WebKit cannot key
// by a class or id, in a list of its own; and the table of all the rest of it, which
// our page-process extension answers from (see GenericHiding.js).
inline constexpr char AdBlockingListName[] = "adblock/easylist.json";
inline constexpr char AdBlockingGenericListName[] = "adblock/easylist-generic.json";
inline constexpr char AdBlockingHidingTableName[] = "adblock/easylist-hiding.txt";

// Blocks ads in the browser's view from its next load on: requests that EasyList
// names are not made, the elements it names are hidden, and so are pictures whose
// request was blocked (a broken picture's frame would show where the ad was).
//
// The lists are compiled at the first call of a process, or loaded when the user's
// cache folder already holds them compiled (quoralt/content-filters in the XDG cache
// folder); later calls cost nothing. The first compile of a list takes seconds, so
// call this before the first page is loaded, outside any page's time. Throws Error
// when the list is missing or broken, or its compile fails.
void AddAdBlocking(WebBrowser& browser);
// Lets ads in again from the view's next load on.
void RemoveAdBlocking(WebBrowser& browser);

// The shipped lists' files, the main one first. Throws Error when one is not installed.
std::vector<std::string> AdBlockingLists();

// The same with another rule list and cache folder, for tests and benchmarks.
void AddContentFilter(WebBrowser& browser, const std::string& listPath, const std::string& cacheFolder);

// Hides in the view's next loads what the generic hiding table offered under this name
// holds (OfferGenericHidingTable in PageProcessData.h; the shipped one is
// AdBlockingHidingTableName), in place of a table added before. AddAdBlocking adds the
// shipped one and RemoveAdBlocking takes it out again.
void AddGenericHiding(WebBrowser& browser, const std::string& table);

// The folder that keeps the compiled lists of this user.
std::string ContentFilterCacheFolder();

}  // namespace quoralt
