#include "writers/jpeg/JpegWriter.h"

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "base/Error.h"

namespace quoralt {
namespace {

constexpr std::size_t DestinationBufferSize = 65536;
constexpr std::int32_t DefaultDpi = 300;

// libjpeg reports errors through error_exit, which must not return. We jump
// back to the frame that called libjpeg and raise the error there: an
// exception must never unwind through libjpeg's C frames.
struct ErrorManager {
    jpeg_error_mgr pub;  // first member: libjpeg sees only this part
    std::jmp_buf jump;
    // Filled before the jump, so the jump leaves nothing to destroy.
    char message[JMSG_LENGTH_MAX + 1] = {};
};

// Copies libjpeg's text for the code, each printf placeholder shown as "?".
void FormatMessageWithoutParameters(const jpeg_error_mgr& err, char* out, std::size_t outSize) {
    const char* text = nullptr;
    const int code = err.msg_code;
    if (code > 0 && code <= err.last_jpeg_message && err.jpeg_message_table != nullptr) {
        text = err.jpeg_message_table[code];
    }
    if (text == nullptr && err.jpeg_message_table != nullptr) {
        text = err.jpeg_message_table[0];  // "Bogus message code %d"
    }
    if (text == nullptr) {
        text = "Unknown JPEG error";
    }
    std::size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < outSize) {
            out[n++] = c;
        }
    };
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '%') {
            put(*p);
            continue;
        }
        if (p[1] == '%') {
            put('%');
            ++p;
            continue;
        }
        // Skip flags, width, precision and length up to the conversion letter.
        ++p;
        while (*p != '\0' && std::string_view("-+ #0123456789.hlLqjzt").find(*p) != std::string_view::npos) {
            ++p;
        }
        put('?');
        if (*p == '\0') {
            break;
        }
    }
    out[n] = '\0';
}

void ErrorExit(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (cinfo->err->msg_code == JERR_TOO_LITTLE_DATA) {
        return;  // Rows missing at the end are not worth an error here.
    }
    FormatMessageWithoutParameters(*cinfo->err, manager->message, sizeof manager->message);
    std::longjmp(manager->jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int msgLevel) {
    if (msgLevel < 0) {
        ++cinfo->err->num_warnings;  // counted, never shown
    }
    // Trace messages are discarded.
}

void OutputMessage(j_common_ptr) {}

struct Destination {
    jpeg_destination_mgr pub;  // first member
    OutputStream* stream = nullptr;
    std::uint8_t* buffer = nullptr;
    // What the stream threw; once set, nothing more is written and the caller raises it.
    std::exception_ptr failure;
};

// The stream is ours and may be of any kind; nothing it throws may cross
// libjpeg, so its failure is kept and the compression stops at the next row.
void WriteToStream(Destination& dest, std::size_t count) {
    if (dest.failure) {
        return;
    }
    try {
        WriteChecked(*dest.stream, dest.buffer, count);
    } catch (...) {
        dest.failure = std::current_exception();
    }
}

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = DestinationBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    WriteToStream(*dest, DestinationBufferSize);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = DestinationBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    const std::size_t count = DestinationBufferSize - dest->pub.free_in_buffer;
    if (count > 0) {
        WriteToStream(*dest, count);
    }
}

J_COLOR_SPACE JpegColorSpaceOf(JpegColorSpace value) {
    switch (value) {
        case JpegColorSpace::Grey:
            return JCS_GRAYSCALE;
        case JpegColorSpace::YCbCr:
            return JCS_YCbCr;
        case JpegColorSpace::Cmyk:
            return JCS_CMYK;
        case JpegColorSpace::Ycck:
            return JCS_YCCK;
        default:
            return JCS_RGB;
    }
}

// Ink values from blue-green-red pixels, stored inverted as Adobe's CMYK
// JPEG files keep them (0 = full ink).
void ConvertRowToCmyk(const std::uint8_t* bgr, std::uint8_t* cmyk, int width, bool redFirst) {
    const int redAt = redFirst ? 0 : 2;
    for (int x = 0; x < width; ++x, bgr += 3, cmyk += 4) {
        const int blue = bgr[2 - redAt];
        const int green = bgr[1];
        const int red = bgr[redAt];
        const int white = std::max({red, green, blue});
        const int black = 255 - white;
        auto ink = [white](int channel) { return white == 0 ? 0 : (white - channel) * 255 / white; };
        cmyk[0] = static_cast<std::uint8_t>(255 - ink(red));
        cmyk[1] = static_cast<std::uint8_t>(255 - ink(green));
        cmyk[2] = static_cast<std::uint8_t>(255 - ink(blue));
        cmyk[3] = static_cast<std::uint8_t>(255 - black);
    }
}

void SwapRedBlue(const std::uint8_t* bgr, std::uint8_t* rgb, int width) {
    for (int x = 0; x < width; ++x, bgr += 3, rgb += 3) {
        rgb[0] = bgr[2];
        rgb[1] = bgr[1];
        rgb[2] = bgr[0];
    }
}

void SetParameters(jpeg_compress_struct& cinfo, const RowSource& image, const ImageIoParams& params,
                   J_COLOR_SPACE colorSpace) {
    cinfo.image_width = static_cast<JDIMENSION>(image.Width());
    cinfo.image_height = static_cast<JDIMENSION>(image.Height());
    if (colorSpace == JCS_CMYK || colorSpace == JCS_YCCK) {
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
    } else if (colorSpace == JCS_RGB) {
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;  // blue-first rows are reordered into a scratch row
    } else {
        cinfo.input_components = 3;
        cinfo.in_color_space = image.RedFirst() ? JCS_RGB : JCS_EXT_BGR;  // the rows' own byte order
    }
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, colorSpace);

    cinfo.density_unit = 1;  // dots per inch
    const std::int32_t dpiX = params.DpiX == 0 ? DefaultDpi : params.DpiX;
    const std::int32_t dpiY = params.DpiY == 0 ? DefaultDpi : params.DpiY;
    cinfo.X_density = static_cast<UINT16>(static_cast<std::uint32_t>(dpiX) & 0xFFFFu);
    cinfo.Y_density = static_cast<UINT16>(static_cast<std::uint32_t>(dpiY) & 0xFFFFu);

    switch (params.JpegDctMethod) {
        case JpegDctMethod::SlowInteger:
            cinfo.dct_method = JDCT_ISLOW;
            break;
        case JpegDctMethod::FastInteger:
            cinfo.dct_method = JDCT_IFAST;
            break;
        case JpegDctMethod::Float:
            cinfo.dct_method = JDCT_FLOAT;
            break;
        default:
            break;
    }
    cinfo.optimize_coding = params.JpegOptimalHuffman ? TRUE : FALSE;
    cinfo.smoothing_factor = params.JpegSmooth;

    jpeg_set_quality(&cinfo, params.JpegQuality, TRUE);

    if (colorSpace == JCS_YCbCr) {
        int h = -1;
        int v = -1;
        switch (params.JpegChromaSubsampling) {
            case JpegChromaSubsampling::TwoByOne:
                h = 2;
                v = 1;
                break;
            case JpegChromaSubsampling::TwoByTwo:
                h = 2;
                v = 2;
                break;
            case JpegChromaSubsampling::OneByOne:
                h = 1;
                v = 1;
                break;
            default:
                break;
        }
        if (h > 0) {
            cinfo.comp_info[0].h_samp_factor = h;
            cinfo.comp_info[0].v_samp_factor = v;
        }
        cinfo.comp_info[1].h_samp_factor = 1;
        cinfo.comp_info[1].v_samp_factor = 1;
        cinfo.comp_info[2].h_samp_factor = 1;
        cinfo.comp_info[2].v_samp_factor = 1;
    }
    if (colorSpace == JCS_CMYK) {
        cinfo.write_JFIF_header = TRUE;  // libjpeg leaves it off for CMYK
    }
    if (params.JpegProgressive) {
        jpeg_simple_progression(&cinfo);
    }
}

// Everything libjpeg may jump out of lives here. The frame holds no object
// with a destructor, and nothing set after setjmp is read after the jump.
// Returns false when libjpeg raised an error (the message is in the manager).
// A row source that throws ends the compression; its failure is kept for the caller.
bool Compress(jpeg_compress_struct& cinfo, ErrorManager& errors, Destination& dest, RowSource& image,
              const ImageIoParams& params, std::uint8_t* scratch, std::exception_ptr& rowFailure) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dest.pub;
    const J_COLOR_SPACE colorSpace = JpegColorSpaceOf(params.JpegColorSpace);
    SetParameters(cinfo, image, params, colorSpace);
    jpeg_start_compress(&cinfo, TRUE);

    const int width = image.Width();
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint8_t* row = nullptr;
        try {
            row = image.NextRow();
        } catch (...) {
            rowFailure = std::current_exception();
            return true;
        }
        JSAMPROW samples = nullptr;
        if (colorSpace == JCS_CMYK || colorSpace == JCS_YCCK) {
            ConvertRowToCmyk(row, scratch, width, image.RedFirst());
            samples = scratch;
        } else if (colorSpace == JCS_RGB && !image.RedFirst()) {
            SwapRedBlue(row, scratch, width);
            samples = scratch;
        } else {
            // libjpeg only reads input rows; its interface is simply not const.
            samples = const_cast<JSAMPROW>(row);
        }
        jpeg_write_scanlines(&cinfo, &samples, 1);
        if (dest.failure) {
            return true;
        }
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

void WriteJpeg(OutputStream& stream, const RasterImage& image, const ImageIoParams& params) {
    ImageRows rows(image);
    WriteJpeg(stream, rows, params);
}

void WriteJpeg(OutputStream& stream, RowSource& image, const ImageIoParams& params) {
    if (image.Width() == 0 || image.Height() == 0) {
        throw Error("An empty picture cannot be written as JPEG", ErrorKind::BadData);
    }
    std::vector<std::uint8_t> buffer(DestinationBufferSize);
    // Only the RGB and CMYK outputs need a reordered copy of each row.
    const J_COLOR_SPACE colorSpace = JpegColorSpaceOf(params.JpegColorSpace);
    std::vector<std::uint8_t> scratch;
    if (colorSpace == JCS_RGB || colorSpace == JCS_CMYK || colorSpace == JCS_YCCK) {
        scratch.resize(static_cast<std::size_t>(image.Width()) * 4);
    }

    jpeg_compress_struct cinfo{};
    ErrorManager errors;
    jpeg_std_error(&errors.pub);  // libjpeg's message table; the handlers are ours
    errors.pub.error_exit = ErrorExit;
    errors.pub.emit_message = EmitMessage;
    errors.pub.output_message = OutputMessage;
    cinfo.err = &errors.pub;

    Destination dest;
    dest.pub.init_destination = InitDestination;
    dest.pub.empty_output_buffer = EmptyOutputBuffer;
    dest.pub.term_destination = TermDestination;
    dest.stream = &stream;
    dest.buffer = buffer.data();

    std::exception_ptr rowFailure;
    const bool completed = Compress(cinfo, errors, dest, image, params, scratch.data(), rowFailure);
    jpeg_destroy_compress(&cinfo);
    if (rowFailure) {
        std::rethrow_exception(rowFailure);
    }
    if (dest.failure) {
        std::rethrow_exception(dest.failure);
    }
    if (!completed) {
        throw Error(errors.message, ErrorKind::BadData);
    }
    FlushChecked(stream);
}

void SaveJpegFile(const RasterImage& image, const ImageIoParams& params, const std::string& fileName) {
    FileOutputStream file(fileName);
    // The file closes when it goes out of scope, also when the encoder throws.
    WriteJpeg(file, image, params);
    file.Close();
}

}  // namespace quoralt
