#pragma once

#include <chrono>
#include <memory>
#include <string>

struct _WebKitUserContentFilter;

namespace quoralt {

// A compiled content-blocker rule list that views can use; shares WebKit's reference.
class ContentFilter {
public:
    ContentFilter() = default;
    // Takes over one reference of filter.
    explicit ContentFilter(_WebKitUserContentFilter* filter);

    _WebKitUserContentFilter* Get() const { return filter_.get(); }
    explicit operator bool() const { return filter_ != nullptr; }

private:
    std::shared_ptr<_WebKitUserContentFilter> filter_;
};

// How long one compile of a rule list may take. EasyList's 75,000 rules took 14 s on
// two shared cores; the compile happens once per list and user.
inline constexpr std::chrono::milliseconds ContentFilterCompileLimit{std::chrono::minutes(5)};

// The compiled form of the rule list (WebKit's content-blocker JSON) in the file
// listPath. It is kept in cacheFolder under a name made of a hash of the list's bytes
// and WebKit's version, so it is compiled once and again only when the list changes.
//
// The compile goes into a private folder that is then renamed into place, so two
// programs that start at once never see half a compile: the first rename wins and the
// other program uses the winner's. A compiled form that no longer loads (damaged, or
// of another WebKit) is compiled again and replaced.
//
// Runs the main loop while WebKit works, up to limit for each step. Throws Error when
// the list is missing, unreadable or not a valid rule list, when the cache folder cannot
// be written, and when the compile does not end within limit.
ContentFilter LoadOrCompileContentFilter(const std::string& listPath, const std::string& cacheFolder,
                                         std::chrono::milliseconds limit = ContentFilterCompileLimit);

// The folder inside cacheFolder that holds the compiled form of a list with these bytes.
std::string CompiledFilterFolder(const std::string& listBytes, const std::string& cacheFolder);

// Moves the freshly compiled store folder compiled to its place final. When another
// program got there first (final exists and loads) compiled is removed and false is
// returned; a final that does not load is replaced. Throws Error when neither can be done.
bool PublishCompiledFilter(const std::string& compiled, const std::string& final,
                           std::chrono::milliseconds limit = ContentFilterCompileLimit);

}  // namespace quoralt
