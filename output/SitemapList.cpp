/*
 * Reads the addresses out of a sitemap with GLib's streaming markup parser, and tells by a quick
 * look at the first element whether a text is one. The parser calls back for each start tag, end
 * tag and run of text, and the callbacks share one Reading, handed to them as user data. A stack
 * of open element names tells where a <loc> stands, its text is gathered as it arrives, and the
 * end tag files it.
 */
#include "output/SitemapList.h"

#include <glib.h>

#include "base/Error.h"

namespace quoralt {
namespace {

// A name without its namespace prefix ("sm:loc" -> "loc").
std::string_view LocalName(const char* name) {
    const std::string_view whole(name);
    const std::size_t colon = whole.rfind(':');
    return colon == std::string_view::npos ? whole : whole.substr(colon + 1);
}

struct Reading {
    std::size_t Most = 0;
    SitemapList List;
    std::vector<std::string> Open;  // local names from the root down
    std::string Text;               // of the <loc> being read
    bool Root = false;
    bool Index = false;
};

void OnStart(GMarkupParseContext*, const char* name, const char**, const char**, gpointer data,
             GError** error) {
    auto& reading = *static_cast<Reading*>(data);
    const std::string_view local = LocalName(name);
    // An empty stack means this is the root. Setting the error makes the parse call fail, and
    // ParseSitemap turns its message into the thrown Error.
    if (reading.Open.empty()) {
        if (local != "urlset" && local != "sitemapindex") {
            g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT,
                        "its root is <%s>, not <urlset> or <sitemapindex>", name);
            return;
        }
        reading.Root = true;
        reading.Index = local == "sitemapindex";
    }
    reading.Open.emplace_back(local);
    reading.Text.clear();
}

void OnEnd(GMarkupParseContext*, const char*, gpointer data, GError**) {
    auto& reading = *static_cast<Reading*>(data);
    // Depth 3 is root, entry, loc. A <loc> nested deeper, as in <url><image:image><image:loc>, has
    // the same local name but is not the page's address.
    const bool location = reading.Open.size() == 3 && reading.Open.back() == "loc";
    if (location) {
        const std::string_view parent = reading.Open[1];
        std::string address(reading.Text);
        const std::size_t first = address.find_first_not_of(" \t\r\n");
        address = first == std::string::npos
                      ? ""
                      : address.substr(first, address.find_last_not_of(" \t\r\n") - first + 1);
        std::vector<std::string>& into = parent == "sitemap" ? reading.List.Sitemaps : reading.List.Pages;
        // The parent's name decides, not the root's. A parent other than "sitemap" selects Pages
        // above, so this test keeps unknown parents out.
        if (!address.empty() && (parent == "url" || parent == "sitemap")) {
            // Pages and sitemaps count together. With Most at 2, a third address sets Cut, while
            // exactly two leave it false.
            if (reading.List.Pages.size() + reading.List.Sitemaps.size() >= reading.Most) {
                reading.List.Cut = true;
            } else {
                into.push_back(std::move(address));
            }
        }
    }
    // Popped last, because the checks above need the closing element still on the stack.
    reading.Open.pop_back();
}

void OnText(GMarkupParseContext*, const char* text, gsize length, gpointer data, GError**) {
    auto& reading = *static_cast<Reading*>(data);
    // Text can come in several pieces, for instance around a remark, so it is appended. The bound
    // is tested before appending: with 8000 bytes held, a piece of 500 still goes in and the next
    // is dropped.
    if (!reading.Open.empty() && reading.Open.back() == "loc" && reading.Text.size() < 8192) {
        reading.Text.append(text, length);
    }
}

}  // namespace

SitemapList ParseSitemap(std::string_view xml, std::size_t most) {
    Reading reading;
    reading.Most = most;
    const GMarkupParser parser{OnStart, OnEnd, OnText, nullptr, nullptr};
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, G_MARKUP_PREFIX_ERROR_POSITION, &reading, nullptr);
    GError* error = nullptr;
    // The second call runs only if the first succeeded, so error is set at most once. It reports a
    // text that stops with elements still open.
    const bool parsed =
        g_markup_parse_context_parse(context, xml.data(), static_cast<gssize>(xml.size()), &error) &&
        g_markup_parse_context_end_parse(context, &error);
    g_markup_parse_context_free(context);
    if (!parsed) {
        // The message is copied before g_clear_error frees it.
        std::string why = error != nullptr ? error->message : "unreadable";
        g_clear_error(&error);
        throw Error("not a sitemap: " + why, ErrorKind::BadData);
    }
    if (!reading.Root) {
        throw Error("not a sitemap: no <urlset> or <sitemapindex>", ErrorKind::BadData);
    }
    return reading.List;
}

bool LooksLikeSitemap(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        at = text.find('<', at);
        if (at == std::string_view::npos) {
            return false;
        }
        const std::string_view rest = text.substr(at);
        // Leaves at on the closing '>', from where the next find goes on to the following tag.
        if (rest.starts_with("<?") || rest.starts_with("<!")) {
            at = text.find('>', at);
            if (at == std::string_view::npos) {
                return false;
            }
            continue;
        }
        std::size_t end = 1;
        while (end < rest.size() && rest[end] != '>' && rest[end] != ' ' && rest[end] != '\t' &&
               rest[end] != '\r' && rest[end] != '\n' && rest[end] != '/') {
            ++end;
        }
        // LocalName needs a terminated string, and its result points into this copy, which
        // therefore has to outlive the comparison. For "<urlset xmlns" end stops at 7 and the name
        // is the 6 characters after '<'.
        std::string name(rest.substr(1, end - 1));
        const std::string_view local = LocalName(name.c_str());
        return local == "urlset" || local == "sitemapindex";
    }
    return false;
}

}  // namespace quoralt
