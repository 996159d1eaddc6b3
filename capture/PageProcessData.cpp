#include "capture/PageProcessData.h"

#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "base/Error.h"
#include "capture/AdBlocking.h"
#include "capture/ProgramData.h"

namespace quoralt {
namespace {

// The tables' text by name, read once per process.
std::map<std::string, std::string>& OfferedTables() {
    static std::map<std::string, std::string> tables = [] {
        std::map<std::string, std::string> shipped;
        const std::string path = ProgramDataFile(AdBlockingHidingTableName);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        if (!path.empty() && in && text << in.rdbuf()) {
            shipped[AdBlockingHidingTableName] = text.str();
        }
        return shipped;
    }();
    return tables;
}

}  // namespace

void OfferGenericHidingTable(const std::string& name, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) {
        throw Error("Cannot read the hiding table " + path + ": " + std::strerror(errno),
                    ErrorKind::FileAccess, path);
    }
    OfferedTables()[name] = text.str();
}

void GiveDataToPageProcesses(WebKitWebContext* context, const std::vector<HttpHeader>& headers) {
    GVariantBuilder pairs;
    g_variant_builder_init(&pairs, G_VARIANT_TYPE("a(ss)"));
    for (const HttpHeader& header : headers) {
        g_variant_builder_add(&pairs, "(ss)", header.Name.c_str(), header.Value.c_str());
    }
    // WebKit hands this data over as GVariant text: a string goes over as one token, where
    // a byte array would go as one token per byte, and took the page process a third of a
    // second to read back.
    GVariantBuilder tables;
    g_variant_builder_init(&tables, G_VARIANT_TYPE("a{ss}"));
    for (const auto& [name, text] : OfferedTables()) {
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        g_variant_builder_add(&tables, "{ss}", name.c_str(), valid);
        g_free(valid);
    }
    GVariantBuilder data;
    g_variant_builder_init(&data, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&data, "{sv}", PageExtensionRequestHeaders, g_variant_builder_end(&pairs));
    g_variant_builder_add(&data, "{sv}", PageExtensionHidingTables, g_variant_builder_end(&tables));
    webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_builder_end(&data));
}

}  // namespace quoralt
