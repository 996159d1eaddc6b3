/*
 * Hands a picture to the encoder of the chosen format, passing on the options which that format
 * uses. Every format that is a single picture file returns from its case, so code after the switch
 * is reached only when there is nothing to write, and throws.
 */
#include "writers/file/ImageFile.h"

#include "base/Error.h"
#include "writers/bmp/BmpWriter.h"
#include "writers/gif/GifWriter.h"
#include "writers/jpeg/JpegWriter.h"
#include "writers/png/PngWriter.h"
#include "writers/webp/WebpWriter.h"

namespace quoralt {

void WriteImageFile(OutputFormat format, const RasterImage& image, const ImageFileOptions& options,
                    const std::string& path) {
    switch (format) {
        case OutputFormat::Jpg: {
            // options is const, so the quality is set in a copy; it replaces any JpegQuality the
            // caller put into Params.
            ImageIoParams params = options.Params;
            params.JpegQuality = options.Quality;
            SaveJpegFile(image, params, path);
            return;
        }
        case OutputFormat::Bmp:
            SaveBmpFile(image, options.Params, path);
            return;
        case OutputFormat::Gif: {
            ImageIoParams params = options.Params;
            params.GifInterlaced = false;  // rows in order: a viewer shows the top first
            SaveGifFile(image, params, path);
            return;
        }
        case OutputFormat::Png:
            // Only PNG looks at Alpha; the other formats write the picture without it.
            if (options.Alpha != nullptr) {
                SavePngFile(image, *options.Alpha, options.Params, path);
            } else {
                SavePngFile(image, options.Params, path);
            }
            return;
        case OutputFormat::Webp:
            SaveWebpFile(image, WebpOptions{options.Quality, options.Lossless}, path);
            return;
        case OutputFormat::Pdf:
        case OutputFormat::None:
            break;
    }
    throw Error("No single-file format is chosen", ErrorKind::WrongState);
}

}  // namespace quoralt
