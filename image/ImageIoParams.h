#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quoralt {

struct RgbColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    bool operator==(const RgbColor&) const = default;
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
    std::uint8_t JpegColorSpace = 2;  // 0 RGB, 1 grey, 2 YCbCr, 3 CMYK, 4 YCCK
    std::uint8_t JpegDctMethod = 0;   // 0 slow integer, 1 fast integer, 2 float
    bool JpegOptimalHuffman = false;
    std::int32_t JpegSmooth = 0;
    bool JpegProgressive = false;
    std::uint8_t JpegChromaSubsampling = 1;  // 0 2x1, 1 2x2, 2 1x1

    // PDF document.
    std::uint8_t PdfCompression = 2;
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
    RgbColor GifTransparentColor;
    bool GifInterlaced = false;
    RgbColor GifBackground;
    std::uint8_t GifDisposal = 2;
    std::vector<std::string> GifComments;
};

}  // namespace quoralt
