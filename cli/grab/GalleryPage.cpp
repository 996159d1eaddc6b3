/*
 * Builds the HTML page that shows a run of captures, and checks the option that asks for it.
 * WriteGallery is the main path: GalleryEntries sorts the records, looks on disk for the files
 * behind them, hashes the thumbnails and groups pages that look alike; GalleryHtml then counts the
 * entries and writes one card for each through AppendEntry and AppendComparison. Text from the
 * records goes through HtmlEscape and file paths through RelativeLink, so that both can stand
 * inside quoted attributes.
 */
#include "cli/grab/GalleryPage.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <utility>

#include "base/Error.h"
#include "base/Utf8.h"
#include "cli/grab/GalleryScript.h"
#include "cli/grab/GalleryStyle.h"
#include "image/ReplacingFile.h"
#include "image/compare/PerceptualHash.h"
#include "image/readers/ImageReaders.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;

// The unit changes exactly at the boundary: 1023 gives "1023 B", 1024 gives "1.0 KB" and 1572864
// gives "1.5 MB". Megabytes are the largest unit, so 3 GB reads "3072.0 MB".
std::string SizeText(std::uintmax_t bytes) {
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%ju B", bytes);
    } else if (bytes < 1024 * 1024) {
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
    }
    return text;
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// An address is a link only where it leads to a web page: no script, no local file.
bool WebAddress(const std::string& address) {
    const std::string start = address.substr(0, 8);
    std::string lower;
    std::transform(start.begin(), start.end(), std::back_inserter(lower),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return lower.starts_with("http://") || lower.starts_with("https://");
}

// The words the filters go by: captured (changed among them), failed, skipped.
std::string Statuses(const AddressReport& record) {
    // The order decides: a skipped record is "skipped" whatever its other fields say, and Changes
    // is asked for captured ones alone. "captured changed" is two words in one attribute, so the
    // card can answer to both filters.
    if (record.Skipped) {
        return "skipped";
    }
    if (!record.Captured) {
        return "failed";
    }
    return record.Changes.Changed() ? "captured changed" : "captured";
}

// Only alt is escaped here. The link must come from RelativeLink, whose output holds no quotes or
// "&", and className must be a plain literal; a raw path as link could end the attribute early.
std::string Picture(const std::string& link, const std::string& className, const std::string& alt) {
    return "<img class=\"" + className + "\" src=\"" + link + "\" alt=\"" + HtmlEscape(alt) +
           "\" loading=\"lazy\">";
}

void AppendComparison(std::string& html, const GalleryEntry& entry) {
    const ChangeReport& changes = entry.Record.Changes;
    if (changes.Result == ChangeReport::State::NotAsked) {
        return;
    }
    const std::string text = ChangeText(changes);
    html += std::string("<p class=\"") + (changes.Changed() ? "change" : "same") + "\">" + HtmlEscape(text) +
            "</p>\n";
    // The pictures need both sides. A page that stayed the same, or one without a link to its
    // earlier or new file, ends with the sentence alone. The difference is optional: without
    // DiffLink the row holds two figures.
    if (!changes.Changed() || entry.EarlierLink.empty() || entry.FileLink.empty()) {
        return;
    }
    html += "<details class=\"compare\"><summary>Before, after and the difference</summary>\n";
    html += "<div class=\"three\">";
    html += "<figure><a href=\"" + entry.EarlierLink + "\">" + Picture(entry.EarlierLink, "old", "Before") +
            "</a><figcaption>Before</figcaption></figure>";
    html += "<figure><a href=\"" + entry.FileLink + "\">" + Picture(entry.FileLink, "new", "After") +
            "</a><figcaption>After</figcaption></figure>";
    if (!entry.DiffLink.empty()) {
        html += "<figure><a href=\"" + entry.DiffLink + "\">" +
                Picture(entry.DiffLink, "diff", "Difference") +
                "</a><figcaption>Difference</figcaption></figure>";
    }
    // The slider shows the same two files once more, under the classes "after" and "before"
    // instead of "new" and "old", so that the stack can be addressed apart from the figures above.
    html += "</div>\n<div class=\"slider\"><div class=\"stack\">" +
            Picture(entry.FileLink, "after", "After") + Picture(entry.EarlierLink, "before", "Before") +
            "</div><label>Before <input type=\"range\" min=\"0\" max=\"100\" value=\"50\"> After</label>"
            "</div>\n</details>\n";
}

// Writes one list item. The data attributes carry number, status, viewport and group in a form a
// script can read; viewport and group are left out where there is none. withViewport is the run's
// SeveralViewports: with a single size the cards have no need to name it.
void AppendEntry(std::string& html, const GalleryEntry& entry, bool withViewport) {
    const AddressReport& record = entry.Record;
    html += "<li class=\"card\" data-n=\"" + std::to_string(record.Number) + "\" data-status=\"" +
            Statuses(record) + "\"";
    if (withViewport && !record.Viewport.empty()) {
        html += " data-viewport=\"" + HtmlEscape(record.Viewport) + "\"";
    }
    if (entry.Group) {
        html += " data-group=\"" + std::to_string(*entry.Group) + "\"";
    }
    html += ">\n";
    if (!entry.ThumbnailLink.empty()) {
        // Without a link to the file the thumbnail links to itself, so href is not left empty.
        // Width and height are the thumbnail's own, which lets a browser keep the space free while
        // the lazy picture loads.
        html += "<a class=\"shot\" href=\"" +
                (entry.FileLink.empty() ? entry.ThumbnailLink : entry.FileLink) +
                "\"><img class=\"thumb\" src=\"" + entry.ThumbnailLink + "\" width=\"" +
                std::to_string(entry.ThumbnailWidth) + "\" height=\"" +
                std::to_string(entry.ThumbnailHeight) + "\" alt=\"\" loading=\"lazy\"></a>\n";
    } else {
        html += std::string("<div class=\"shot none\">") + (record.Captured ? "no picture" : "not captured") +
                "</div>\n";
    }
    html += "<div class=\"facts\">\n<p class=\"address\">" + std::to_string(record.Number) + ". ";
    if (WebAddress(record.Address)) {
        html += "<a href=\"" + HtmlEscape(record.Address) + "\">" + HtmlEscape(record.Address) + "</a>";
    } else {
        html += HtmlEscape(record.Address);
    }
    html += "</p>\n";
    if (!record.Title.empty()) {
        html += "<p class=\"title\">" + HtmlEscape(record.Title) + "</p>\n";
    }
    // This string is HTML already: the viewport is escaped as it is added and the rest is numbers
    // and fixed words, so escaping the whole again below would spoil it. A value of 0 leaves its
    // part out. A full line reads "captured · HTTP 200 · 1280×4000 · 1.5 MB · 2.31 s".
    std::string facts = record.Skipped ? "skipped" : record.Captured ? "captured" : "failed";
    if (record.HttpStatus != 0) {
        facts += " · HTTP " + std::to_string(record.HttpStatus);
    }
    if (withViewport && !record.Viewport.empty()) {
        facts += " · viewport " + HtmlEscape(record.Viewport);
    }
    if (record.Width > 0 && record.Height > 0) {
        facts += " · " + std::to_string(record.Width) + "×" + std::to_string(record.Height);
    }
    if (record.Bytes > 0) {
        facts += " · " + SizeText(record.Bytes);
    }
    facts += " · " + SecondsText(record.Seconds);
    html += "<p class=\"meta\">" + facts + "</p>\n";
    if (!record.Reason.empty()) {
        html += std::string("<p class=\"") + (record.Captured ? "remark" : "message") + "\">" +
                HtmlEscape(record.Reason) + "</p>\n";
    }
    AppendComparison(html, entry);
    // The button is written hidden and without a label, so it does not show where no script runs.
    // A group of one has no other page to offer and gets no button.
    if (entry.Group && entry.GroupSize > 1) {
        html += "<button type=\"button\" class=\"alike\" hidden></button>\n";
    }
    html += "</div>\n</li>\n";
}

// filter and label go in unescaped, so they must be literals without markup.
std::string FilterButton(const char* filter, const char* label, std::size_t count, bool pressed) {
    return std::string("<button type=\"button\" data-filter=\"") + filter + "\" aria-pressed=\"" +
           (pressed ? "true" : "false") + "\">" + label + " <span>" + std::to_string(count) +
           "</span></button>";
}

}  // namespace

std::string ThumbnailFileName(const std::string& savedFile) {
    fs::path path(savedFile);
    // Drops the last extension alone: "a.b.jpg" gives "a.b.thumb.png". WriteGalleryThumbnail and
    // GalleryEntries both take the name from here, which is how the gallery finds what was
    // written.
    path.replace_extension();
    return path.string() + ".thumb.png";
}

std::string HtmlEscape(std::string_view text) {
    std::string html;
    html.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        // Length 0 marks a byte that starts no valid sequence. Going on by a single byte keeps the
        // good text behind it, and the loop still ends: "a", FF, "b" gives "a", U+FFFD, "b".
        if (length == 0) {
            AppendUtf8(html, ReplacementCharacter);
            ++at;
            continue;
        }
        if (length == 1) {
            switch (text[at]) {
                case '&':
                    html += "&amp;";
                    break;
                case '<':
                    html += "&lt;";
                    break;
                case '>':
                    html += "&gt;";
                    break;
                case '"':
                    html += "&quot;";
                    break;
                case '\'':
                    html += "&#39;";
                    break;
                default:
                    html += text[at];
            }
        } else {
            html.append(text.substr(at, length));
        }
        at += length;
    }
    return html;
}

std::string RelativeLink(const std::string& folder, const std::string& file) {
    std::error_code unknown;
    // Both paths are made absolute and normalised because lexically_relative compares their parts
    // as text. Folder "out" and file "out/shots/a b.png" give "shots/a b.png", which is written
    // "shots/a%20b.png". An empty folder is the current one.
    const fs::path from = fs::weakly_canonical(fs::absolute(folder.empty() ? "." : folder), unknown);
    const fs::path to = fs::weakly_canonical(fs::absolute(file), unknown);
    fs::path relative = to.lexically_relative(from);
    if (relative.empty()) {
        relative = to;
    }
    static const char Hex[] = "0123456789ABCDEF";
    std::string link;
    // unsigned char keeps bytes from 128 up positive, as Hex is indexed with them: C3 gives the
    // digits 12 and 3, so "%C3". Encoding ":" as well keeps a name such as "a:b.png" from being
    // read as a scheme.
    for (const unsigned char c : relative.generic_string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            link += static_cast<char>(c);
        } else {
            link += '%';
            link += Hex[c >> 4];
            link += Hex[c & 15];
        }
    }
    return link;
}

std::string GalleryHtml(const std::vector<GalleryEntry>& entries, const GalleryRun& run) {
    // Skipped entries count as neither captured nor failed: 10 entries with 7 captured and 2
    // failed leave 1 skipped. Counting the leads counts each group once.
    std::size_t captured = 0, failed = 0, changed = 0, groups = 0;
    for (const GalleryEntry& entry : entries) {
        captured += entry.Record.Captured ? 1 : 0;
        failed += !entry.Record.Captured && !entry.Record.Skipped ? 1 : 0;
        changed += entry.Record.Changes.Changed() ? 1 : 0;
        groups += entry.GroupLead ? 1 : 0;
    }
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>quoralt-grab: " +
        HtmlEscape(run.When) + "</title>\n<style>\n" + GalleryStyle + "</style>\n</head>\n<body>\n<header>\n";
    html += "<h1>quoralt-grab, " + HtmlEscape(run.When) + "</h1>\n<p class=\"summary\">" +
            std::to_string(entries.size()) + " of " + std::to_string(run.Planned) +
            (run.SeveralViewports ? " captures: " : " addresses: ") + std::to_string(captured) +
            " captured, " + std::to_string(failed) + " failed, " + std::to_string(changed) + " changed; " +
            std::to_string(groups) + " distinct layouts" +
            (run.Stopped ? ". The run was stopped before the rest." : ".") + "</p>\n";
    html +=
        "<nav>\n<span class=\"filters\">" + FilterButton("all", "All", entries.size(), true) +
        FilterButton("captured", "Captured", captured, false) +
        FilterButton("failed", "Failed", failed, false) + FilterButton("changed", "Changed", changed, false) +
        "</span>\n<span class=\"order\"><button type=\"button\" data-order=\"list\" aria-pressed=\"true\">"
        "List order</button><button type=\"button\" data-order=\"alike\" aria-pressed=\"false\">"
        "Layouts first</button></span>\n</nav>\n</header>\n<main>\n<ol id=\"cards\">\n";
    for (const GalleryEntry& entry : entries) {
        AppendEntry(html, entry, run.SeveralViewports);
    }
    html += "</ol>\n<p id=\"nothing\" hidden>No address matches this filter.</p>\n</main>\n<script>\n";
    // Style and script go in unescaped, since browsers decode no entities inside those elements;
    // their text must not contain the closing tag.
    html += GalleryScript;
    html += "</script>\n</body>\n</html>\n";
    return html;
}

std::vector<GalleryEntry> GalleryEntries(std::vector<AddressReport> records, const std::string& galleryFile,
                                         const std::string& earlierFolder) {
    // The records may arrive in another order than the list's. The entry indexes and GroupLead
    // below rely on this sort.
    std::sort(records.begin(), records.end(), [](const AddressReport& a, const AddressReport& b) {
        return std::pair(a.Number, a.View) < std::pair(b.Number, b.View);
    });
    const std::string folder = fs::path(galleryFile).parent_path().string();
    std::vector<GalleryEntry> entries;
    std::vector<std::uint64_t> hashes;
    std::vector<std::size_t> hashed;  // the entries the hashes belong to
    for (AddressReport& record : records) {
        GalleryEntry entry;
        std::error_code unknown;
        if (!record.File.empty() && fs::exists(record.File, unknown)) {
            entry.FileLink = RelativeLink(folder, record.File);
            const std::string thumbnail = ThumbnailFileName(record.File);
            if (fs::exists(thumbnail, unknown)) {
                try {
                    // The read comes first, so a failure leaves the entry without a picture. The
                    // hash is computed before either vector grows, which keeps hashes and hashed
                    // the same length; entries.size() is the index this entry gets when it is
                    // pushed below.
                    const RasterImage picture = ReadImageFile(thumbnail);
                    entry.ThumbnailLink = RelativeLink(folder, thumbnail);
                    entry.ThumbnailWidth = picture.Width();
                    entry.ThumbnailHeight = picture.Height();
                    hashes.push_back(PerceptualHash(picture));
                    hashed.push_back(entries.size());
                } catch (const std::exception&) {
                    // A thumbnail that cannot be read is left out; the file is still linked.
                }
            }
            // The earlier file is matched by name alone: "today/1-a.org.png" with the folder
            // "yesterday" looks for "yesterday/1-a.org.png".
            const std::string earlier =
                earlierFolder.empty() ? ""
                                      : (fs::path(earlierFolder) / fs::path(record.File).filename()).string();
            if (!earlier.empty() && fs::exists(earlier, unknown)) {
                entry.EarlierLink = RelativeLink(folder, earlier);
            }
        }
        if (!record.Changes.DiffFile.empty() && fs::exists(record.Changes.DiffFile, unknown)) {
            entry.DiffLink = RelativeLink(folder, record.Changes.DiffFile);
        }
        // The record is moved from here, so whatever reads its File or Changes has to come before.
        entry.Record = std::move(record);
        entries.push_back(std::move(entry));
    }
    const std::vector<std::size_t> groups = GroupSimilar(hashes, GalleryLikenessBits);
    std::map<std::size_t, std::size_t> sizes;
    for (const std::size_t group : groups) {
        ++sizes[group];
    }
    // groups runs parallel to hashes, and hashed leads back to the entries. With groups 0, 1, 0
    // and hashed 0, 2, 3, entries 0 and 3 share group 0 of size 2 and entry 0 leads it; entry 2 is
    // alone in group 1; entry 1 has no group.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        GalleryEntry& entry = entries[hashed[i]];
        entry.Group = groups[i];
        entry.GroupSize = sizes[groups[i]];
        entry.GroupLead = std::find(groups.begin(), groups.end(), groups[i]) - groups.begin() ==
                          static_cast<std::ptrdiff_t>(i);
    }
    return entries;
}

void WriteGallery(const std::string& galleryFile, std::vector<AddressReport> records,
                  const std::string& earlierFolder, const GalleryRun& run) {
    // The page is complete in memory before the file is touched, so a failure while building it
    // leaves an earlier gallery as it was.
    const std::string html = GalleryHtml(GalleryEntries(std::move(records), galleryFile, earlierFolder), run);
    WriteFileReplacing(galleryFile, html);
}

std::string GalleryFileOption(const std::string& value) {
    std::error_code unknown;
    const fs::path path(value);
    // A trailing "/" is refused even where no such folder exists yet, as it cannot be meant as a
    // file.
    if (value.empty() || value.back() == '/' || fs::is_directory(path, unknown)) {
        throw Error("--gallery wants an HTML file's name, such as run.html, not \"" + value + "\"");
    }
    return value;
}

void CheckGalleryFolder(const std::string& galleryFile) {
    std::error_code unknown;
    const fs::path folder = fs::path(galleryFile).parent_path();
    // A bare file name has an empty parent, which means the current folder and needs no check.
    if (!folder.empty() && !fs::is_directory(folder, unknown)) {
        throw Error("--gallery: no such folder: " + folder.string());
    }
}

}  // namespace quoralt
