#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/Colour.h"

namespace quoralt {

// The codes below keep their numbers (the fuzz targets set them from raw bytes); a
// writer reads a code it does not name as its fallback, so any byte is a valid value.

// The colour space of the JPEG data; an unnamed code writes RGB.
enum class JpegColorSpace : std::uint8_t { Rgb = 0, Grey = 1, YCbCr = 2, Cmyk = 3, Ycck = 4 };

// libjpeg's DCT; an unnamed code leaves libjpeg's default.
enum class JpegDctMethod : std::uint8_t { SlowInteger = 0, FastInteger = 1, Float = 2 };

// Luminance sampling factors, horizontal by vertical, against 1x1 for chroma (YCbCr
// only); an unnamed code leaves libjpeg's default.
enum class JpegChromaSubsampling : std::uint8_t { TwoByOne = 0, TwoByTwo = 1, OneByOne = 2 };

// How PDF page images are coded: JPEG with the JPEG fields, LZW is refused, and every
// other code (Uncompressed among them) stores the RGB rows as they are.
enum class PdfCompression : std::uint8_t { Uncompressed = 2, Jpeg = 4, Lzw = 5 };

// A keyword and its text (UTF-8) for a PNG file's text chunks.
struct PngTextField {
    std::string Keyword;
    std::string Text;
    bool operator==(const PngTextField&) const = default;
};

// The parameter set of the preview image, read by the writers when they write.
// Every field starts with the value a fresh parameter set has.
struct ImageIoParams {
    // Pixel depth, shared by the BMP, GIF and PDF writers.
    std::int32_t BitsPerSample = 8;
    std::int32_t SamplesPerPixel = 3;
    std::int32_t DpiX = 300;
    std::int32_t DpiY = 300;

    // JPEG encoding.
    std::int32_t JpegQuality = 80;
    // Each field has its type's name: the type is spelled with its namespace here.
    quoralt::JpegColorSpace JpegColorSpace = quoralt::JpegColorSpace::YCbCr;
    quoralt::JpegDctMethod JpegDctMethod = quoralt::JpegDctMethod::SlowInteger;
    bool JpegOptimalHuffman = false;
    std::int32_t JpegSmooth = 0;
    bool JpegProgressive = false;
    quoralt::JpegChromaSubsampling JpegChromaSubsampling = quoralt::JpegChromaSubsampling::TwoByTwo;

    // PDF document.
    quoralt::PdfCompression PdfCompression = quoralt::PdfCompression::Uncompressed;
    std::int32_t PdfPaperWidth = 595;   // points
    std::int32_t PdfPaperHeight = 842;  // points
    // A capture taller than the sheet's proportion: false scales it onto one sheet,
    // true continues it on further sheets at the width fit.
    bool PdfContinueLongPages = false;
    std::string PdfTitle;
    std::string PdfAuthor;
    std::string PdfSubject;
    std::string PdfKeywords;
    std::string PdfCreator;
    std::string PdfProducer;

    // GIF.
    std::string GifVersion = "GIF89a";
    std::int32_t GifImageLeft = 0;
    std::int32_t GifImageTop = 0;
    std::int32_t GifDelayTime = 0;
    bool GifTransparent = false;
    Colour GifTransparentColor = RgbColour(0, 0, 0);
    bool GifInterlaced = false;
    Colour GifBackground = RgbColour(0, 0, 0);
    std::uint8_t GifDisposal = 2;
    std::vector<std::string> GifComments;

    // PNG: the file's text chunks, in order; a field without text is left out.
    std::vector<PngTextField> PngText;
};

}  // namespace quoralt
