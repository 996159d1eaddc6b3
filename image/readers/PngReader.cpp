/*
 * Decodes a PNG through libpng into a blue-green-red picture without transparency. ReadPng sets up
 * a PngTarget and the libpng structs, Decode runs the library, and ComposeOverWhite flattens the
 * result if it had alpha. The callbacks reach the PngTarget through the pointers given to libpng,
 * to read the file and to leave an error text. libpng errors come back as a jump into Decode,
 * which returns false, and ReadPng turns that into an Error.
 */
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "image/readers/ReaderSupport.h"

namespace quoralt::readers {
namespace {

constexpr const char* TruncatedPng = "truncated PNG data";

// What the decoding step fills. It lives in the caller's frame, so a jump out
// of libpng never skips a destructor.
struct PngTarget {
    InputFile* file = nullptr;
    RasterImage image;
    std::vector<std::uint8_t> withAlpha;  // blue, green, red, alpha rows
    std::vector<png_bytep> rows;
    char message[200] = {};
};

void OnPngError(png_structp png, png_const_charp text) {
    auto* target = static_cast<PngTarget*>(png_get_error_ptr(png));
    // At most 199 characters are copied; the last byte keeps the zero it was initialised with, so
    // a longer text is cut but still terminated.
    std::strncpy(target->message, text != nullptr ? text : "unknown error", sizeof target->message - 1);
    // An error handler must not return to libpng. The jump lands at the setjmp in Decode with the
    // value 1.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}  // nothing worth telling the user

void ReadFromFile(png_structp png, png_bytep data, png_size_t count) {
    auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
    if (std::fread(data, 1, count, target->file->Handle()) != count) {
        // Does not return: it goes through OnPngError, and ReadPng recognises this very text to
        // report a truncated file rather than bad data.
        png_error(png, TruncatedPng);
    }
}

// Returns false when libpng reported an error (the text is in target.message).
// Our own failures (size, memory) throw Error as usual: no libpng frame is
// active when they do.
bool Decode(png_structp png, png_infop info, PngTarget& target) {
    // Zero on the first pass, 1 when OnPngError jumps back. Keep objects with destructors out of
    // this function's frame wherever a libpng call can fail; they belong in PngTarget.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_read_fn(png, &target, ReadFromFile);
    // Makes png_read_info itself fail on a side above MaxSide, before any memory is claimed for
    // pixels.
    png_set_user_limits(png, static_cast<png_uint_32>(MaxSide), static_cast<png_uint_32>(MaxSide));
    png_read_info(png, info);

    png_set_expand(png);  // palette, low bit depths and tRNS to 8-bit channels
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    // Applies the requested transformations to the info struct. Without it the channel count read
    // below would be that of the file, such as 1 for a palette image, and not that of the decoded
    // rows.
    png_read_update_info(png, info);

    const std::int64_t width = png_get_image_width(png, info);
    const std::int64_t height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    target.image = AllocateImage(target.file->Path(), width, height);
    target.rows.resize(static_cast<std::size_t>(height));
    // Four-byte pixels do not fit the image's three-byte rows, so they go to a buffer of their own
    // and are flattened later. Without alpha, libpng writes straight into the image.
    if (channels == 4) {
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        try {
            target.withAlpha.resize(rowBytes * static_cast<std::size_t>(height));
        } catch (const std::bad_alloc&) {
            ThrowReadError(target.file->Path(), "not enough memory for the transparent image");
        }
        for (std::size_t y = 0; y < target.rows.size(); ++y) {
            target.rows[y] = target.withAlpha.data() + y * rowBytes;
        }
    } else {
        for (int y = 0; y < target.image.Height(); ++y) {
            target.rows[static_cast<std::size_t>(y)] = target.image.Row(y);
        }
    }
    // Takes the pointers to all rows at once, because an interlaced picture is filled in several
    // passes over the same rows.
    png_read_image(png, target.rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels is still reported as
    // truncated.
    png_read_end(png, nullptr);
    return true;
}

// Transparent pixels are shown over white, as a page background would be.
void ComposeOverWhite(const std::vector<std::uint8_t>& withAlpha, RasterImage& image) {
    const std::uint8_t* in = withAlpha.data();
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* out = image.Row(y);
        for (int x = 0; x < image.Width(); ++x, in += 4, out += 3) {
            const unsigned alpha = in[3];
            for (int c = 0; c < 3; ++c) {
                // Adding 127 before the division rounds to nearest. With a channel of 100 and
                // alpha 128: (12800 + 32385 + 127) / 255 = 177. Alpha 0 gives 255 and alpha 255
                // gives the channel unchanged.
                out[c] = static_cast<std::uint8_t>((in[c] * alpha + 255u * (255u - alpha) + 127u) / 255u);
            }
        }
    }
}

// Owns the two libpng structs, so they are released when ReadPng returns or throws. Copying is
// barred because both copies would destroy the same structs.
class PngReadStructs {
public:
    explicit PngReadStructs(PngTarget& target) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &target, OnPngError, OnPngWarning);
        if (png_ != nullptr) {
            info_ = png_create_info_struct(png_);
        }
    }
    ~PngReadStructs() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
    PngReadStructs(const PngReadStructs&) = delete;
    PngReadStructs& operator=(const PngReadStructs&) = delete;
    bool Ok() const { return png_ != nullptr && info_ != nullptr; }
    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

RasterImage ReadPng(InputFile& file) {
    PngTarget target;
    target.file = &file;
    // Declared after target, and so destroyed before it: the structs hold a pointer to target.
    PngReadStructs structs(target);
    if (!structs.Ok()) {
        ThrowReadError(file.Path(), "not enough memory for the PNG decoder");
    }
    if (!Decode(structs.Png(), structs.Info(), target)) {
        const std::string text = target.message;
        ThrowReadError(file.Path(), text == TruncatedPng ? text : "bad PNG data (" + text + ")");
    }
    if (!target.withAlpha.empty()) {
        ComposeOverWhite(target.withAlpha, target.image);
    }
    // A member of a local is not moved by itself on return; without std::move the pixels would be
    // copied.
    return std::move(target.image);
}

}  // namespace quoralt::readers
