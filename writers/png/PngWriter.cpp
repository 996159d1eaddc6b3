#include "writers/png/PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <vector>

#include "base/Error.h"
#include "image/Utf8Text.h"
#include "writers/bmp/BmpWriter.h"
#include "writers/png/PngPixelLayout.h"

namespace quoralt {
namespace {

// Measured against ImageMagick on 1280 px wide pages of text, photos, flat colour
// and a capture-like mix: the Up filter alone with zlib level 4 and zlib's default
// strategy makes files of 0.84 to 1.15 x its size in at most a quarter of its time.
// libpng's own choice for filtered rows, Z_FILTERED, made text 1.4 x larger; trying
// every filter per row costs 1.5 to 2.5 x the time for 2 to 6 % less.
constexpr int CompressionLevel = 4;
constexpr int CompressionStrategy = Z_DEFAULT_STRATEGY;
constexpr int RowFilters = PNG_FILTER_UP;
constexpr std::size_t CompressedChunkSize = 256 * 1024;

// libpng reports failures through callbacks that must not return. We jump back
// to the frame that called libpng; no exception may cross its C frames.
struct PngTarget {
    OutputStream* stream = nullptr;
    // What the stream threw; the caller raises it once libpng has been left.
    std::exception_ptr failure;
    char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp text) {
    auto* target = static_cast<PngTarget*>(png_get_error_ptr(png));
    std::strncpy(target->message, text != nullptr ? text : "PNG error", sizeof target->message - 1);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void WriteToStream(png_structp png, png_bytep data, png_size_t count) {
    auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
    try {
        WriteChecked(*target->stream, data, count);
    } catch (...) {
        target->failure = std::current_exception();
    }
    if (target->failure) {
        png_longjmp(png, 1);  // the output is full: stop at once; the failure tells why
    }
}

void FlushNothing(png_structp) {}

int ColourType(PngPixels pixels) {
    switch (pixels) {
        case PngPixels::Grey:
            return PNG_COLOR_TYPE_GRAY;
        case PngPixels::Palette:
            return PNG_COLOR_TYPE_PALETTE;
        case PngPixels::Rgb:
            break;
    }
    return PNG_COLOR_TYPE_RGB;
}

std::vector<png_color> PaletteOf(const PngPixelLayout& layout) {
    std::vector<png_color> palette;
    for (const Colour colour : layout.Palette) {
        palette.push_back(png_color{RedOf(colour), GreenOf(colour), BlueOf(colour)});
    }
    return palette;
}

// The chunks' texts as libpng takes them: Latin-1 in tEXt where every character has
// a Latin-1 byte, otherwise UTF-8 in iTXt, so any title keeps its characters.
struct TextChunks {
    std::vector<std::string> Texts;
    std::vector<png_text> Chunks;
};

TextChunks TextChunksOf(const std::vector<PngTextField>& fields) {
    TextChunks out;
    out.Texts.reserve(fields.size());
    for (const PngTextField& field : fields) {
        std::vector<char32_t> characters = Utf8CodePoints(field.Text);
        // Line feeds are the only control characters a text chunk holds.
        for (char32_t& c : characters) {
            if ((c < 0x20 && c != '\n') || (c >= 0x7F && c < 0xA0)) {
                c = ' ';
            }
        }
        if (field.Keyword.empty() || characters.empty()) {
            continue;
        }
        const bool latin1 =
            std::all_of(characters.begin(), characters.end(), [](char32_t c) { return c <= 0xFF; });
        out.Texts.push_back(latin1 ? std::string(characters.begin(), characters.end())
                                   : Utf8Text(characters));
        png_text chunk{};
        chunk.compression = latin1 ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        chunk.key = const_cast<char*>(field.Keyword.c_str());
        chunk.text = out.Texts.back().data();
        chunk.text_length = latin1 ? out.Texts.back().size() : 0;
        chunk.itxt_length = latin1 ? 0 : out.Texts.back().size();
        out.Chunks.push_back(chunk);
    }
    return out;
}

// Everything libpng may jump out of lives here; the frame holds nothing with a
// destructor. Returns false when libpng stopped (an error or a full output).
// A row source that throws stops the file too; its failure is kept for the caller.
bool Encode(png_structp png, png_infop info, RowSource& rows, PngPixels pixels,
            const std::vector<png_color>& palette, const ImageIoParams& params, std::vector<png_text>& texts,
            std::exception_ptr& rowFailure) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.Width()), static_cast<png_uint_32>(rows.Height()),
                 8, rows.HasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : ColourType(pixels), PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (pixels == PngPixels::Palette) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    png_set_pHYs(png, info, static_cast<png_uint_32>(DpiToPixelsPerMetre(params.DpiX)),
                 static_cast<png_uint_32>(DpiToPixelsPerMetre(params.DpiY)), PNG_RESOLUTION_METER);
    if (!texts.empty()) {
        png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    }
    png_set_compression_level(png, CompressionLevel);
    png_set_compression_strategy(png, CompressionStrategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, RowFilters);
    png_set_compression_buffer_size(png, CompressedChunkSize);
    png_write_info(png, info);
    if (pixels == PngPixels::Rgb && !rows.RedFirst()) {
        png_set_bgr(png);  // the image's own byte order; libpng swaps in its own row copy
    }
    for (int y = 0; y < rows.Height(); ++y) {
        const std::uint8_t* row = nullptr;
        try {
            row = rows.NextRow();
        } catch (...) {
            rowFailure = std::current_exception();
            return false;
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

void WriteRows(OutputStream& stream, RowSource& rows, const PngPixelLayout& layout,
               const ImageIoParams& params) {
    if (rows.Width() <= 0 || rows.Height() <= 0) {
        throw Error("An empty picture cannot be written as PNG", ErrorKind::BadData);
    }
    const std::vector<png_color> palette = PaletteOf(layout);
    TextChunks texts = TextChunksOf(params.PngText);
    PngTarget target;
    target.stream = &stream;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw Error("Not enough memory to write a PNG file");
    }
    // libpng refuses more than a million rows by default, a guard for readers of
    // untrusted files; a whole-page capture may be taller, and PNG holds 2^31 - 1.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_write_fn(png, &target, WriteToStream, FlushNothing);
    std::exception_ptr rowFailure;
    const bool completed = Encode(png, info, rows, layout.Pixels, palette, params, texts.Chunks, rowFailure);
    png_destroy_write_struct(&png, &info);
    if (rowFailure) {
        std::rethrow_exception(rowFailure);
    }
    if (target.failure) {
        std::rethrow_exception(target.failure);
    }
    if (!completed) {
        throw Error(target.message);
    }
    FlushChecked(stream);
}

}  // namespace

void WritePng(OutputStream& stream, RowSource& rows, const ImageIoParams& params) {
    WriteRows(stream, rows, PngPixelLayout{}, params);
}

void WritePng(OutputStream& stream, RowSource& indexRows, const std::vector<Colour>& palette,
              const ImageIoParams& params) {
    if (palette.empty() || palette.size() > 256) {
        throw Error("A PNG palette holds 1 to 256 colours");
    }
    WriteRows(stream, indexRows, PngPixelLayout{PngPixels::Palette, palette}, params);
}

void WritePng(OutputStream& stream, const RasterImage& image, const ImageIoParams& params) {
    const PngPixelLayout layout = ChoosePixelLayout(image);
    if (layout.Pixels == PngPixels::Rgb) {
        ImageRows rows(image);
        WriteRows(stream, rows, layout, params);
    } else {
        OneBytePixelRows rows(image, layout);
        WriteRows(stream, rows, layout, params);
    }
}

void SavePngFile(const RasterImage& image, const ImageIoParams& params, const std::string& fileName) {
    FileOutputStream file(fileName);
    WritePng(file, image, params);
    file.Close();
}

void SavePngFile(const RasterImage& image, const AlphaPlane& alpha, const ImageIoParams& params,
                 const std::string& fileName) {
    if (alpha.Empty() || alpha.Opaque()) {
        SavePngFile(image, params, fileName);
        return;
    }
    RowsWithAlpha rows(image, alpha);
    FileOutputStream file(fileName);
    WritePng(file, rows, params);
    file.Close();
}

}  // namespace quoralt
