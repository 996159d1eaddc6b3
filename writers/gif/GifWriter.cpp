/*
 * Turns a blue-first pixel image into a palette GIF and streams it block by block. The checks run
 * first; then a quantizer built from the image fills the colour map, and that same quantizer
 * answers the lookups for the pixels, the background and the transparent colour, so their indexes
 * refer to one map. Red and blue are exchanged in the map after that, just before the table is
 * written. Blocks are assembled as byte vectors and must go out in the order used here, because a
 * GIF reader parses them in sequence.
 */
#include "writers/gif/GifWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Error.h"
#include "writers/gif/ColorIndexCache.h"
#include "writers/gif/ColorQuantizer.h"
#include "writers/gif/GifLzwEncoder.h"

namespace quoralt {

namespace {

constexpr std::size_t MaxCommentBlock = 255;

void CheckWritable(const RasterImage& image, const ImageIoParams& params) {
    if (image.Empty()) {
        throw Error("The image is empty; there is nothing to save as GIF", ErrorKind::InvalidInput);
    }
    // PutWord keeps 16 bits, so without this limit a side of 65536 would be written as 0.
    if (image.Width() > MaxGifSide || image.Height() > MaxGifSide) {
        throw Error("The image is too large for a GIF file: " + std::to_string(image.Width()) + " x " +
                        std::to_string(image.Height()) + " pixels (at most " + std::to_string(MaxGifSide) +
                        " on a side)",
                    ErrorKind::TooLarge);
    }
    // The range keeps colorCount within 2 to 256, so an index fits a byte, and bitsPerPixel - 1
    // within the three-bit size fields of the header.
    if (params.BitsPerSample < 1 || params.BitsPerSample > 8) {
        throw Error(
            "A GIF file holds 1 to 8 bits per colour index, not " + std::to_string(params.BitsPerSample),
            ErrorKind::InvalidInput);
    }
}

// 300 (0x012C) becomes 2C 01. Higher bits are dropped without an error, so a caller that cares
// must check the range first.
void PutWord(std::vector<std::uint8_t>& bytes, std::int32_t value) {
    // Low 16 bits, little-endian.
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

std::uint8_t IndexByte(int index) { return static_cast<std::uint8_t>(index < 0 ? 255 : index); }

int IndexOfRgb(const ColorQuantizer& quantizer, Colour color) {
    return quantizer.IndexOf(BlueOf(color), GreenOf(color), RedOf(color));
}

std::vector<std::uint8_t> BuildIndexBuffer(const RasterImage& image, const ColorQuantizer& quantizer) {
    const auto width = static_cast<std::size_t>(image.Width());
    std::vector<std::uint8_t> indexes(width * static_cast<std::size_t>(image.Height()));
    // No more slots than the picture has pixels: a small picture needs no large table.
    int slotBits = 8;
    // Stops at the first power of two that covers the pixels, within 8 to 16 bits: 1000 pixels
    // give 10 bits, since 512 is too few and 1024 is enough.
    while (slotBits < 16 && (std::size_t{1} << slotBits) < indexes.size()) {
        ++slotBits;
    }
    ColorIndexCache cache(quantizer, slotBits);
    std::uint8_t* out = indexes.data();
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        for (std::size_t x = 0; x < width; ++x, p += 3) {
            *out++ = IndexByte(cache.IndexOf(p[0], p[1], p[2]));
        }
    }
    return indexes;
}

// The comment extension; each line is one data sub-block. A sub-block holds at
// most 255 bytes and an empty one would end the extension, so longer lines are
// split and empty lines left out rather than corrupting the file.
std::vector<std::uint8_t> CommentExtension(const std::vector<std::string>& comments) {
    std::vector<std::uint8_t> bytes{0x21, 0xFE};
    for (const std::string& line : comments) {
        // A line of 600 bytes becomes sub-blocks of 255, 255 and 90 bytes. An empty line never
        // enters this loop.
        for (std::size_t at = 0; at < line.size(); at += MaxCommentBlock) {
            const std::size_t length = std::min(MaxCommentBlock, line.size() - at);
            bytes.push_back(static_cast<std::uint8_t>(length));
            bytes.insert(bytes.end(), line.begin() + static_cast<std::ptrdiff_t>(at),
                         line.begin() + static_cast<std::ptrdiff_t>(at + length));
        }
    }
    bytes.push_back(0);
    return bytes;
}

}  // namespace

void WriteGif(OutputStream& stream, const RasterImage& image, const ImageIoParams& params) {
    CheckWritable(image, params);
    const int bitsPerPixel = params.BitsPerSample;
    const int colorCount = 1 << bitsPerPixel;
    const int width = image.Width();
    const int height = image.Height();

    auto write = [&](const std::vector<std::uint8_t>& bytes) {
        WriteChecked(stream, bytes.data(), bytes.size());
    };

    {
        // Entries the reduction leaves unfilled stay black.
        std::array<std::uint8_t, 3 * 256> colorMap{};
        ColorQuantizer quantizer(image, colorMap, colorCount);
        std::vector<std::uint8_t> indexes = BuildIndexBuffer(image, quantizer);
        const std::uint8_t backgroundIndex = IndexByte(IndexOfRgb(quantizer, params.GifBackground));
        const std::uint8_t transparentIndex = IndexByte(IndexOfRgb(quantizer, params.GifTransparentColor));
        // GIF stores red first while the map is blue first. Entries keep their positions, so the
        // indexes computed above stay valid.
        for (int i = 0; i < colorCount; ++i) {
            std::swap(colorMap[static_cast<std::size_t>(3 * i)],
                      colorMap[static_cast<std::size_t>(3 * i + 2)]);
        }

        std::vector<std::uint8_t> header(6, 0);
        // A version shorter than six bytes leaves zeros behind it and a longer one is cut, so the
        // fields that follow keep their fixed offsets.
        std::copy_n(params.GifVersion.begin(), std::min<std::size_t>(6, params.GifVersion.size()),
                    header.begin());
        PutWord(header, width);
        PutWord(header, height);
        const auto sizeBits = static_cast<std::uint8_t>(bitsPerPixel - 1);
        // The top bit announces the global colour table; the low three bits give its size as
        // 2^(sizeBits + 1) entries. With 4 bits per pixel the byte is 0xB3, for 16 entries.
        header.push_back(static_cast<std::uint8_t>(0x80 | sizeBits << 4 | sizeBits));
        header.push_back(backgroundIndex);
        header.push_back(0);  // pixel aspect ratio
        write(header);

        // The length must match the size announced in the header, or a reader would take the next
        // block from the wrong place: 16 colours mean 48 bytes.
        write(std::vector<std::uint8_t>(colorMap.begin(), colorMap.begin() + 3 * colorCount));

        std::vector<std::uint8_t> control{0x21, 0xF9, 4};
        // Disposal is masked to three bits so it cannot spill into neighbouring flags; disposal 2
        // with transparency gives 9. The transparent index is written even when the flag is off.
        control.push_back(
            static_cast<std::uint8_t>((params.GifTransparent ? 1 : 0) | (params.GifDisposal & 7) << 2));
        PutWord(control, params.GifDelayTime);
        control.push_back(transparentIndex);
        control.push_back(0);
        write(control);

        std::vector<std::uint8_t> descriptor{0x2C};
        PutWord(descriptor, params.GifImageLeft);
        PutWord(descriptor, params.GifImageTop);
        PutWord(descriptor, width);
        PutWord(descriptor, height);
        // With the top bit clear the image has no colour table of its own and uses the global one.
        descriptor.push_back(params.GifInterlaced ? 0x40 : 0);
        write(descriptor);

        GifLzwEncode(stream, width, height, params.GifInterlaced, indexes, bitsPerPixel);
    }

    // With no comment text this still writes an empty extension: 21 FE 00.
    write(CommentExtension(params.GifComments));
    write({0x3B});
    FlushChecked(stream);
}

void SaveGifFile(const RasterImage& image, const ImageIoParams& params, const std::string& fileName) {
    // WriteGif repeats this check, but by then the file would already be open and any earlier
    // content replaced.
    CheckWritable(image, params);
    FileOutputStream file(fileName);
    WriteGif(file, image, params);
    file.Close();
}

}  // namespace quoralt
