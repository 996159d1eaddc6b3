/*
 * Reads a saved capture into a RasterImage, choosing the decoder by the file's first bytes, not
 * its extension. JPEG data is decoded here with libjpeg; other data goes to ReadImageFile. A fatal
 * libjpeg error jumps from OnJpegError back into Decode, which returns false, and ReadCaptureFile
 * throws the stored message as an Error.
 */
#include "image/compare/CaptureFileReader.h"

#include <jpeglib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/Error.h"
#include "image/readers/ImageReaders.h"

namespace quoralt {
namespace {

// manager stays the first member: libjpeg keeps a pointer to it alone, and OnJpegError casts that
// back to the whole struct.
struct JpegFailure {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg does not expect error_exit to return, hence the jump; the message is formatted first,
// while info still describes the error.
void OnJpegError(j_common_ptr info) {
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    info->err->format_message(info, failure->message);
    std::longjmp(failure->jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}  // warnings tell the user nothing

Error CannotRead(const std::string& path, const std::string& why) {
    return Error("Cannot read image \"" + path + "\": " + why, ErrorKind::FileAccess, path);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Decodes into image; false with failure.message set when libjpeg gave up. Nothing
// here owns anything a jump out of libjpeg would leak: the caller's frame does.
bool Decode(jpeg_decompress_struct& info, JpegFailure& failure, std::FILE* file, RasterImage& image) {
    // Gives 0 when set and 1 when OnJpegError jumps back here.
    if (setjmp(failure.jump) != 0) {
        return false;
    }
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Matches RasterImage's byte order. jpeg_read_header sets a default, so this comes after it
    // and before jpeg_start_decompress.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    image = RasterImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, so each pass writes the next row down.
        JSAMPROW row = image.Row(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool IsJpeg(std::FILE* file) {
    unsigned char start[3] = {};
    const bool jpeg =
        std::fread(start, 1, 3, file) == 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
    // The decoder must start at the first byte again.
    std::rewind(file);
    return jpeg;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return text;
}

}  // namespace

bool ComparableCaptureFile(const std::string& path) {
    const std::string name = Lower(path);
    // Only the name is looked at, in any ASCII case: "A.JPG" matches.
    for (const char* extension : {".jpg", ".jpeg", ".png", ".bmp"}) {
        if (name.ends_with(extension)) {
            return true;
        }
    }
    return false;
}

RasterImage ReadCaptureFile(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
    if (!file) {
        throw CannotRead(path, std::strerror(errno));
    }
    if (!IsJpeg(file.get())) {
        file.reset();
        return ReadImageFile(path);
    }
    jpeg_decompress_struct info{};
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = OnJpegError;
    failure.manager.emit_message = OnJpegMessage;
    jpeg_create_decompress(&info);
    RasterImage image;
    bool decoded = false;
    try {
        // The RasterImage constructor can throw inside Decode; info has no destructor, so it is
        // destroyed on that path too.
        decoded = Decode(info, failure, file.get(), image);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    jpeg_destroy_decompress(&info);
    if (!decoded) {
        throw CannotRead(path, failure.message);
    }
    return image;
}

}  // namespace quoralt
