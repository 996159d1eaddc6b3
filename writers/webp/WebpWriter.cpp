#include "writers/webp/WebpWriter.h"

#include <webp/encode.h>

#include <algorithm>

#include "base/Error.h"

namespace quoralt {
namespace {

// Owns libwebp's picture so that every way out frees it.
class WebpPicture {
public:
    WebpPicture() { ok_ = WebPPictureInit(&picture_) != 0; }
    ~WebpPicture() { WebPPictureFree(&picture_); }
    WebpPicture(const WebpPicture&) = delete;
    WebpPicture& operator=(const WebpPicture&) = delete;

    bool Ready() const { return ok_; }
    WebPPicture* operator->() { return &picture_; }
    WebPPicture* Get() { return &picture_; }

private:
    WebPPicture picture_{};
    bool ok_ = false;
};

struct WebpTarget {
    OutputStream* stream = nullptr;
    // What the stream threw; raised once libwebp has returned.
    std::exception_ptr failure;
};

// Called by libwebp as the file is coded; returning 0 stops it. Nothing may
// be thrown through libwebp's C frames.
int WriteToStream(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
    auto* target = static_cast<WebpTarget*>(picture->custom_ptr);
    try {
        WriteChecked(*target->stream, data, size);
        return 1;
    } catch (...) {
        target->failure = std::current_exception();
        return 0;
    }
}

const char* EncoderProblem(WebPEncodingError error) {
    switch (error) {
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
            return "Not enough memory to write a WebP file";
        case VP8_ENC_ERROR_BAD_DIMENSION:
            return "A WebP file can be at most 16,383 pixels high or wide";
        case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
        case VP8_ENC_ERROR_PARTITION_OVERFLOW:
        case VP8_ENC_ERROR_FILE_TOO_BIG:
            return "The picture is too large for one WebP file";
        default:
            return "The WebP encoder failed";
    }
}

void ConfigureFor(WebPConfig& config, const WebpOptions& options) {
    if (WebPConfigInit(&config) == 0) {
        throw Error("The WebP encoder is not the version this program was built with");
    }
    // cwebp's defaults (method 4), so a file costs what the reference tool takes.
    config.lossless = options.Lossless ? 1 : 0;
    config.quality = static_cast<float>(std::clamp(options.Quality, 1, 100));
    if (options.Lossless) {
        config.quality = 75;  // in lossless mode: effort, not fidelity
    }
}

}  // namespace

void WriteWebp(OutputStream& stream, const RasterImage& image, const WebpOptions& options) {
    if (image.Empty()) {
        throw Error("An empty picture cannot be written as WebP", ErrorKind::BadData);
    }
    if (image.Width() > WebpMaxSide || image.Height() > WebpMaxSide) {
        throw Error(EncoderProblem(VP8_ENC_ERROR_BAD_DIMENSION), ErrorKind::TooLarge);
    }
    WebPConfig config;
    ConfigureFor(config, options);
    WebpPicture picture;
    if (!picture.Ready()) {
        throw Error("The WebP encoder is not the version this program was built with");
    }
    picture->width = image.Width();
    picture->height = image.Height();
    // Lossless codes ARGB; the lossy coder reads YUV, converted once as the rows are taken.
    picture->use_argb = options.Lossless ? 1 : 0;
    // The image is kept bottom row first: start at the top row and step backwards.
    const int rowStep = -static_cast<int>(image.Stride());
    if (WebPPictureImportBGR(picture.Get(), image.Row(0), rowStep) == 0) {
        throw Error(EncoderProblem(picture->error_code));
    }
    WebpTarget target{&stream, nullptr};
    picture->writer = WriteToStream;
    picture->custom_ptr = &target;
    if (WebPEncode(&config, picture.Get()) == 0) {
        if (target.failure) {
            std::rethrow_exception(target.failure);  // the output is full
        }
        throw Error(EncoderProblem(picture->error_code));
    }
    FlushChecked(stream);
}

void SaveWebpFile(const RasterImage& image, const WebpOptions& options, const std::string& fileName) {
    FileOutputStream file(fileName);
    WriteWebp(file, image, options);
    file.Close();
}

}  // namespace quoralt
