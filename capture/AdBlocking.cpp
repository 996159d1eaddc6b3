/*
 * Switches ad blocking on and off for a view through its WebKitUserContentManager, which carries
 * the compiled filters, a script that hides blocked pictures and a generic hiding script. Adding
 * resolves the list files first, so a missing list throws before the view is changed; filters and
 * then scripts follow. Filters and the picture script are shared by the process, while the hiding
 * script is made anew for each view. Marks kept as data on the manager record which scripts it
 * holds, and removal goes by them.
 */
#include "capture/AdBlocking.h"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "capture/ContentFilterCache.h"
#include "capture/GenericHidingScript.h"
#include "capture/HideBlockedPicturesScript.h"
#include "capture/ProgramData.h"

namespace quoralt {
namespace {

// Each list is compiled or loaded once per process; views share the filter.
ContentFilter FilterFor(const std::string& listPath, const std::string& cacheFolder) {
    static std::map<std::pair<std::string, std::string>, ContentFilter> loaded;
    const auto key = std::make_pair(listPath, cacheFolder);
    const auto found = loaded.find(key);
    if (found != loaded.end()) {
        return found->second;
    }
    // A throw here leaves no entry in the map, so a later call tries the list again.
    ContentFilter filter = LoadOrCompileContentFilter(listPath, cacheFolder);
    loaded.emplace(key, filter);
    return filter;
}

}  // namespace

// Only builds the path; the folder is not created here.
std::string ContentFilterCacheFolder() {
    return (std::filesystem::path(g_get_user_cache_dir()) / "quoralt" / "content-filters").string();
}

void AddContentFilter(WebBrowser& browser, const std::string& listPath, const std::string& cacheFolder) {
    const ContentFilter filter = FilterFor(listPath, cacheFolder);
    webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(browser.View()),
                                           filter.Get());
}

std::vector<std::string> AdBlockingLists() {
    std::vector<std::string> lists;
    for (const char* name : {AdBlockingListName, AdBlockingGenericListName}) {
        const std::string path = ProgramDataFile(name);
        // An empty path means the file was not found. One missing list fails the whole call, so
        // callers never get a partial set.
        if (path.empty()) {
            throw Error(std::string("Ads cannot be blocked: the list ") + name + " is not installed",
                        ErrorKind::FileAccess, name);
        }
        lists.push_back(path);
    }
    return lists;
}

namespace {

constexpr char BlockedPicturesMark[] = "quoralt-hides-blocked-pictures";

// Hides the pictures whose requests were blocked (see HideBlockedPictures.js). One script
// for every view of the process, so that it can be taken out again.
WebKitUserScript* BlockedPicturesScript() {
    // Removal needs the very object that was added, so the static keeps its reference for the life
    // of the process.
    static WebKitUserScript* const script = webkit_user_script_new_for_world(
        HideBlockedPicturesScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, OurScriptWorld, nullptr, nullptr);
    return script;
}

constexpr char GenericHidingMark[] = "quoralt-generic-hiding";

// The view's generic hiding script, kept on its content manager so that it can be taken out.
void RemoveGenericHiding(WebKitUserContentManager* manager) {
    auto* script = static_cast<WebKitUserScript*>(g_object_get_data(G_OBJECT(manager), GenericHidingMark));
    if (script != nullptr) {
        // Take the script out before clearing the data: clearing runs the unref set in
        // AddGenericHiding, after which this pointer may dangle.
        webkit_user_content_manager_remove_script(manager, script);
        g_object_set_data(G_OBJECT(manager), GenericHidingMark, nullptr);
    }
}

// The table's name as a string literal for the script; names are ours, plain characters.
std::string TableNameLiteral(const std::string& table) {
    std::string literal = "'";
    for (const char c : table) {
        // A quote, backslash or line break would end or alter the literal, so each becomes an
        // underscore: a'b gives 'a_b'. The cast keeps UTF-8 bytes, negative where char is signed,
        // from counting as control characters.
        literal += (c == '\\' || c == '\'' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    }
    return literal + "'";
}

}  // namespace

void AddGenericHiding(WebBrowser& browser, const std::string& table) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(browser.View());
    // The old script goes first, since the mark holds one pointer: overwriting it would leave the
    // earlier script on the manager with no way to find it.
    RemoveGenericHiding(manager);
    // An injected script takes no arguments, so the table's name is put before it as a constant.
    const std::string source =
        "const quoraltHidingTable = " + TableNameLiteral(table) + ";\n" + std::string(GenericHidingScript);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        OurScriptWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    // Hands our reference to the manager's data, which drops it when the mark is cleared or the
    // manager is destroyed.
    g_object_set_data_full(G_OBJECT(manager), GenericHidingMark, script,
                           reinterpret_cast<GDestroyNotify>(webkit_user_script_unref));
}

void AddAdBlocking(WebBrowser& browser) {
    // Stays outside the try because its errors already begin with "Ads cannot be blocked"; inside,
    // they would get that prefix twice.
    const std::vector<std::string> lists = AdBlockingLists();
    try {
        for (const std::string& list : lists) {
            AddContentFilter(browser, list, ContentFilterCacheFolder());
        }
    } catch (const Error& failure) {
        // Kind and path are carried over, so callers can still tell failures apart.
        throw Error(std::string("Ads cannot be blocked: ") + failure.what(), failure.Kind(), failure.Path());
    }
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(browser.View());
    // WebKit warns of taking out a script it was not given, so the view remembers.
    if (g_object_get_data(G_OBJECT(manager), BlockedPicturesMark) == nullptr) {
        webkit_user_content_manager_add_script(manager, BlockedPicturesScript());
        // The value is a bare flag with no destroy function, as the static owns the script.
        g_object_set_data(G_OBJECT(manager), BlockedPicturesMark, GINT_TO_POINTER(1));
    }
    AddGenericHiding(browser, AdBlockingHidingTableName);
}

void RemoveAdBlocking(WebBrowser& browser) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(browser.View());
    // Ours are the view's only content filters.
    webkit_user_content_manager_remove_all_filters(manager);
    if (g_object_get_data(G_OBJECT(manager), BlockedPicturesMark) != nullptr) {
        webkit_user_content_manager_remove_script(manager, BlockedPicturesScript());
        g_object_set_data(G_OBJECT(manager), BlockedPicturesMark, nullptr);
    }
    RemoveGenericHiding(manager);
}

}  // namespace quoralt
