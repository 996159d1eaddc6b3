#include "capture/ContentFilterCache.h"

#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "base/Error.h"
#include "capture/MainLoopWait.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;

// The name of the one list in a store folder: the folder's own name. A view keeps one
// filter per name, so lists that shared a name would replace each other.
std::string StoredIdentifier(const std::string& folder) { return fs::path(folder).filename().string(); }
constexpr char CompilingPrefix[] = ".compiling-";
constexpr char StalePrefix[] = ".stale-";
// A compile folder this old belongs to a program that died while compiling.
constexpr auto AbandonedAfter = std::chrono::hours(1);

std::string ReadList(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Error("Cannot read the rule list " + path + ": " + std::strerror(errno), ErrorKind::FileAccess,
                    path);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        throw Error("Cannot read the rule list " + path, ErrorKind::FileAccess, path);
    }
    std::string text = bytes.str();
    if (text.empty()) {
        throw Error("The rule list " + path + " is empty", ErrorKind::BadData, path);
    }
    return text;
}

// Heap state of one store operation. The callback owns a reference, so an answer
// that comes after the wait gave up writes into live memory and cleans up after itself.
struct StoreRequest {
    WebKitUserContentFilterStore* Store = nullptr;
    GCancellable* Cancellable = g_cancellable_new();
    bool Done = false;
    WebKitUserContentFilter* Filter = nullptr;
    std::string Failure;
    // Set when the wait gave up: the late answer removes this folder.
    std::string AbandonedFolder;

    explicit StoreRequest(const std::string& folder)
        : Store(webkit_user_content_filter_store_new(folder.c_str())) {}
    ~StoreRequest() {
        if (Filter != nullptr) {
            webkit_user_content_filter_unref(Filter);
        }
        g_object_unref(Cancellable);
        g_object_unref(Store);
    }
    StoreRequest(const StoreRequest&) = delete;
    StoreRequest& operator=(const StoreRequest&) = delete;

    void Finish(WebKitUserContentFilter* filter, GError* error) {
        Done = true;
        Filter = filter;
        if (error != nullptr) {
            Failure = error->message != nullptr ? error->message : "unknown error";
            g_error_free(error);
        }
        if (!AbandonedFolder.empty()) {
            std::error_code ignored;
            fs::remove_all(AbandonedFolder, ignored);
        }
    }
};

using RequestHandle = std::shared_ptr<StoreRequest>;

void OnSaved(GObject* store, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RequestHandle> request(static_cast<RequestHandle*>(data));
    GError* error = nullptr;
    WebKitUserContentFilter* filter =
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    (*request)->Finish(filter, error);
}

void OnLoaded(GObject* store, GAsyncResult* result, gpointer data) {
    std::unique_ptr<RequestHandle> request(static_cast<RequestHandle*>(data));
    GError* error = nullptr;
    WebKitUserContentFilter* filter =
        webkit_user_content_filter_store_load_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    (*request)->Finish(filter, error);
}

// Waits for the request; false when limit passed first, after which the request is
// cancelled and left to end on its own.
bool Await(const RequestHandle& request, std::chrono::milliseconds limit, const std::string& folderIfLate) {
    if (RunMainLoopUntil([&] { return request->Done; }, limit)) {
        return true;
    }
    request->AbandonedFolder = folderIfLate;
    g_cancellable_cancel(request->Cancellable);
    return false;
}

ContentFilter TakeFilter(StoreRequest& request) {
    ContentFilter filter(request.Filter);
    request.Filter = nullptr;
    return filter;
}

// The list stored in folder; nothing when it is not there or does not load.
std::optional<ContentFilter> TryLoad(const std::string& folder, std::chrono::milliseconds limit) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return std::nullopt;
    }
    auto request = std::make_shared<StoreRequest>(folder);
    webkit_user_content_filter_store_load(request->Store, StoredIdentifier(folder).c_str(),
                                          request->Cancellable, OnLoaded, new RequestHandle(request));
    if (!Await(request, limit, {}) || request->Filter == nullptr) {
        return std::nullopt;
    }
    return TakeFilter(*request);
}

// Compiles the list into the store in folder, under the name it will have in its
// place; folder is removed again when that fails.
void Compile(const std::string& folder, const std::string& place, const std::string& list,
             const std::string& listPath, std::chrono::milliseconds limit) {
    auto request = std::make_shared<StoreRequest>(folder);
    GBytes* bytes = g_bytes_new(list.data(), list.size());
    webkit_user_content_filter_store_save(request->Store, StoredIdentifier(place).c_str(), bytes,
                                          request->Cancellable, OnSaved, new RequestHandle(request));
    g_bytes_unref(bytes);
    if (!Await(request, limit, folder)) {
        throw Error("Compiling the rule list " + listPath + " took longer than " +
                        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
                        " s",
                    ErrorKind::Browser, listPath);
    }
    if (request->Filter == nullptr) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        throw Error("The rule list " + listPath + " cannot be used: " + request->Failure, ErrorKind::BadData,
                    listPath);
    }
}

void CreateFolder(const std::string& folder) {
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        throw Error("Cannot create the folder " + folder + ": " + std::strerror(errno), ErrorKind::FileAccess,
                    folder);
    }
}

// A new empty folder in parent whose name starts with prefix.
std::string NewPrivateFolder(const std::string& parent, const std::string& prefix) {
    std::string pattern = (fs::path(parent) / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw Error("Cannot create a folder in " + parent + ": " + std::strerror(errno),
                    ErrorKind::FileAccess, parent);
    }
    return pattern;
}

// Compile folders left by programs that ended in the middle.
void RemoveAbandonedCompiles(const std::string& cacheFolder) {
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& entry : fs::directory_iterator(cacheFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(CompilingPrefix, 0) != 0 && name.rfind(StalePrefix, 0) != 0) {
            continue;
        }
        const auto changed = fs::last_write_time(entry.path(), error);
        if (!error && now - changed > AbandonedAfter) {
            fs::remove_all(entry.path(), error);
        }
    }
}

}  // namespace

ContentFilter::ContentFilter(_WebKitUserContentFilter* filter)
    : filter_(filter, [](WebKitUserContentFilter* held) {
          if (held != nullptr) {
              webkit_user_content_filter_unref(held);
          }
      }) {}

std::string CompiledFilterFolder(const std::string& listBytes, const std::string& cacheFolder) {
    gchar* digest = g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(listBytes.data()), listBytes.size());
    // WebKit's compiled form may change with its version; a list compiled by another
    // version is compiled again rather than tried.
    const std::string name = std::string(digest, 32) + "-webkit-" +
                             std::to_string(webkit_get_major_version()) + "." +
                             std::to_string(webkit_get_minor_version());
    g_free(digest);
    return (fs::path(cacheFolder) / name).string();
}

bool PublishCompiledFilter(const std::string& compiled, const std::string& final,
                           std::chrono::milliseconds limit) {
    std::error_code ignored;
    if (::rename(compiled.c_str(), final.c_str()) == 0) {
        return true;
    }
    if (errno != ENOTEMPTY && errno != EEXIST) {
        const std::string reason = std::strerror(errno);
        fs::remove_all(compiled, ignored);
        throw Error("Cannot store the compiled rule list in " + final + ": " + reason, ErrorKind::FileAccess,
                    final);
    }
    if (TryLoad(final, limit)) {
        fs::remove_all(compiled, ignored);
        return false;
    }
    // What is there does not load: move it aside (a rename onto an empty folder
    // replaces it) and put ours in its place.
    const std::string stale = NewPrivateFolder(fs::path(final).parent_path().string(), StalePrefix);
    const bool movedAside = ::rename(final.c_str(), stale.c_str()) == 0;
    const bool published = movedAside && ::rename(compiled.c_str(), final.c_str()) == 0;
    fs::remove_all(stale, ignored);
    if (!published) {
        fs::remove_all(compiled, ignored);
        if (!movedAside) {
            throw Error("Cannot replace the damaged compiled rule list in " + final, ErrorKind::FileAccess,
                        final);
        }
        // Another program put its compile in place between the two renames.
        return false;
    }
    return true;
}

ContentFilter LoadOrCompileContentFilter(const std::string& listPath, const std::string& cacheFolder,
                                         std::chrono::milliseconds limit) {
    const std::string list = ReadList(listPath);
    const std::string final = CompiledFilterFolder(list, cacheFolder);
    if (auto stored = TryLoad(final, limit)) {
        return *stored;
    }
    CreateFolder(cacheFolder);
    RemoveAbandonedCompiles(cacheFolder);
    const std::string compiled = NewPrivateFolder(cacheFolder, CompilingPrefix);
    Compile(compiled, final, list, listPath, limit);
    PublishCompiledFilter(compiled, final, limit);
    if (auto stored = TryLoad(final, limit)) {
        return *stored;
    }
    throw Error("The compiled rule list in " + final + " does not load", ErrorKind::FileAccess, final);
}

}  // namespace quoralt
