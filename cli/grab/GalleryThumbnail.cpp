/*
 * Makes a page's small picture for the gallery and saves it beside the page's file, through a
 * temporary file that takes the final name on Commit.
 */
#include "cli/grab/GalleryThumbnail.h"

#include "cli/grab/GalleryPage.h"
#include "image/ImageIoParams.h"
#include "image/OutputStream.h"
#include "image/ReplacingFile.h"
#include "image/compare/PerceptualHash.h"
#include "writers/png/PngWriter.h"

namespace quoralt {

RasterImage GalleryThumbnailOf(const RasterImage& page) {
    return MakeThumbnail(page, GalleryThumbnailWidth, GalleryThumbnailHeight);
}

void WriteGalleryThumbnail(const RasterImage& thumbnail, const std::string& savedFile) {
    // An empty thumbnail writes nothing, and the gallery then shows its card without a picture.
    if (thumbnail.Empty()) {
        return;
    }
    ReplacingFile file(ThumbnailFileName(savedFile));
    try {
        FileOutputStream stream(file.TemporaryPath());
        WritePng(stream, thumbnail, ImageIoParams{});
        // Close comes before Commit, so a write error surfaces while the target is still
        // untouched.
        stream.Close();
    } catch (const Error& error) {
        throw file.InTermsOfTarget(error);
    }
    file.Commit();
}

}  // namespace quoralt
