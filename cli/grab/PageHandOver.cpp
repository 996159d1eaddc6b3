/*
 * Writes a captured page and its text as files for another process to pick up. Both writers fill a
 * ".part" file, flush it and rename it, so the final name appears only on a file written to its
 * end. When a step fails, they remove the partial file and throw.
 */
#include "cli/grab/PageHandOver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/Error.h"
#include "image/PageTextJson.h"

namespace quoralt {

void WriteHandOverPage(const std::string& path, const RasterImage& image) {
    const std::string partial = path + ".part";
    // Copies errno first, since remove may change it, and returns the Error so that each caller
    // visibly throws.
    const auto fail = [&](const char* what) {
        const int error = errno;
        std::remove(partial.c_str());
        return Error(std::string("Cannot hand the page over: ") + what + ": " + std::strerror(error),
                     ErrorKind::FileAccess, path);
    };
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(partial.c_str(), "wbe"),
                                                               std::fclose);
    if (!file) {
        throw fail("create");
    }
    // A picture of 2 by 1 pixels gets the header lines "P6", "2 1" and "255", followed by 6 bytes
    // of colour.
    std::fprintf(file.get(), "P6\n%d %d\n255\n", image.Width(), image.Height());
    std::vector<std::uint8_t> row(image.RowBytes());
    for (int y = 0; y < image.Height(); ++y) {
        // The picture is blue first; a PPM is red first.
        const std::uint8_t* pixel = image.Row(y);
        for (std::size_t x = 0; x < row.size(); x += 3) {
            row[x] = pixel[x + 2];
            row[x + 1] = pixel[x + 1];
            row[x + 2] = pixel[x];
        }
        if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size()) {
            throw fail("write");
        }
    }
    // The file is closed only on leaving the function, after the rename, so buffered bytes must be
    // pushed out here, where a full disk can still be reported.
    if (std::fflush(file.get()) != 0) {
        throw fail("write");
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        throw fail("rename");
    }
}

void WriteHandOverText(const std::string& pagePath, const PageText& text) {
    const std::string path = HandOverTextFile(pagePath);
    const std::string partial = path + ".part";
    const std::string json = PageTextToJson(text);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(partial.c_str(), "wbe"),
                                                               std::fclose);
    // The order matters: a failed open skips the write and the flush, which need a valid file.
    const bool written = file && std::fwrite(json.data(), 1, json.size(), file.get()) == json.size() &&
                         std::fflush(file.get()) == 0;
    if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(partial.c_str());
        throw Error(std::string("Cannot hand the page's text over: ") + std::strerror(error),
                    ErrorKind::FileAccess, path);
    }
}

}  // namespace quoralt
