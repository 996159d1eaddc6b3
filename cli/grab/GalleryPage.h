#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/grab/AddressReport.h"

namespace quoralt {

// Pages whose thumbnails' hashes differ in at most this many of 64 bits look alike.
constexpr int GalleryLikenessBits = 10;
// The thumbnails' largest size, in pixels.
constexpr int GalleryThumbnailWidth = 320;
constexpr int GalleryThumbnailHeight = 240;

// "dir/page.jpg" gives "dir/page.thumb.png".
std::string ThumbnailFileName(const std::string& savedFile);

// Text as HTML shows it, in an element or a quoted attribute: & < > " ' escaped, and
// bytes that are not UTF-8 replaced by U+FFFD.
std::string HtmlEscape(std::string_view text);

// The address of file as a link from a page in folder: relative, "/" between parts,
// every byte but letters, digits, "-._~" and "/" percent-encoded. Both are paths of
// this machine, relative to the current folder or absolute.
std::string RelativeLink(const std::string& folder, const std::string& file);

// One address as the gallery shows it.
struct GalleryEntry {
    AddressReport Record;
    // Links from the gallery; empty where there is none.
    std::string FileLink, ThumbnailLink, EarlierLink, DiffLink;
    int ThumbnailWidth = 0;
    int ThumbnailHeight = 0;
    // Its group of pages alike, numbered from 0 in list order; none without a thumbnail.
    std::optional<std::size_t> Group;
    std::size_t GroupSize = 0;
    bool GroupLead = false;  // the group's first page in list order
};

// What the page says of the run as a whole.
struct GalleryRun {
    std::string When;         // "2026-12-18 08:30"
    std::size_t Planned = 0;  // captures the run was given: its addresses at each size
    bool Stopped = false;
    // Each address was captured at several viewport sizes: each entry says which.
    bool SeveralViewports = false;
};

// The whole page: entries in list order, its style and script inside it.
std::string GalleryHtml(const std::vector<GalleryEntry>& entries, const GalleryRun& run);

// Entries of a run's records for a gallery at galleryFile: links, thumbnails read and
// hashed, pages alike grouped. earlierFolder: --compare-with's folder, or empty.
std::vector<GalleryEntry> GalleryEntries(std::vector<AddressReport> records, const std::string& galleryFile,
                                         const std::string& earlierFolder);

// Writes the gallery under a temporary name that takes galleryFile's only when whole.
// Throws Error.
void WriteGallery(const std::string& galleryFile, std::vector<AddressReport> records,
                  const std::string& earlierFolder, const GalleryRun& run);

// --gallery's file: a name, not a folder. Throws Error.
std::string GalleryFileOption(const std::string& value);
// Its folder must be there once the output's folder is made. Throws Error.
void CheckGalleryFolder(const std::string& galleryFile);

}  // namespace quoralt
