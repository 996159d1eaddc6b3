/*
 * Writes an image as a file header, an info header and one run of pixel rows. Both headers are
 * built twice by the same helpers: first to take up their space, then with sizes measured from
 * stream positions, so the stream must be able to seek back. Resolution goes into the info header
 * after conversion from dots per inch.
 */
#include "writers/bmp/BmpWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace quoralt {
namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint16_t BitsPerPixel = 24;
// 1 << 24 is 16777216, one for each value a 24-bit pixel can take.
constexpr std::uint32_t ImportantColours = 1u << BitsPerPixel;
constexpr std::size_t RowsBlockBytes = std::size_t{4} << 20;

// BMP fields are little-endian whatever the machine: 0x1234 is stored as 34 12.
void PutU16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

// Bytes 6 to 9 are reserved in the format and stay zero from the initialisation.
std::array<std::uint8_t, FileHeaderSize> FileHeader(std::uint32_t fileSize, std::uint32_t pixelOffset) {
    std::array<std::uint8_t, FileHeaderSize> header{};
    header[0] = 'B';
    header[1] = 'M';
    PutU32(&header[2], fileSize);
    PutU32(&header[10], pixelOffset);
    return header;
}

std::array<std::uint8_t, InfoHeaderSize> InfoHeader(const RasterImage& image, const ImageIoParams& params,
                                                    std::uint16_t bitsPerPixel, std::uint32_t pixelBytes) {
    std::array<std::uint8_t, InfoHeaderSize> header{};
    PutU32(&header[0], InfoHeaderSize);
    PutU32(&header[4], static_cast<std::uint32_t>(image.Width()));
    PutU32(&header[8], static_cast<std::uint32_t>(image.Height()));  // positive: bottom-up rows
    PutU16(&header[12], 1);
    PutU16(&header[14], bitsPerPixel);
    PutU32(&header[16], 0);  // no compression
    PutU32(&header[20], pixelBytes);
    PutU32(&header[24], static_cast<std::uint32_t>(DpiToPixelsPerMetre(params.DpiX)));
    PutU32(&header[28], static_cast<std::uint32_t>(DpiToPixelsPerMetre(params.DpiY)));
    PutU32(&header[32], 0);
    PutU32(&header[36], ImportantColours);
    return header;
}

}  // namespace

// The nearest whole number is found by hand from the floor and the fraction. 96 dpi gives 3779.53:
// the floor is 3779, the fraction is above a half, and the result is 3780.
std::int32_t DpiToPixelsPerMetre(std::int32_t dpi) {
    const double perMetre = static_cast<double>(dpi) / 2.54 * 100.0;
    // Round to nearest, a half going to the even neighbour.
    double rounded = std::floor(perMetre);
    const double fraction = perMetre - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) {
        rounded += 1.0;
    }
    // The header field is 32 bits wide; keep its low 32 bits as the format would.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(rounded)));
}

void WriteBmp(OutputStream& stream, const RasterImage& image, const ImageIoParams& params) {
    // The image type has no alpha channel; 8 bits by 3 samples is its only depth.
    const std::int64_t start = stream.Position();
    const std::size_t rowBytes = PaddedRowBytes(image.Width());

    // The placeholders have the same length as the final headers, so rewriting them does not touch
    // the pixels.
    const auto placeholderFile = FileHeader(0, 0);
    const auto placeholderInfo = InfoHeader(image, params, 0, 0);
    WriteChecked(stream, placeholderFile.data(), placeholderFile.size());
    WriteChecked(stream, placeholderInfo.data(), placeholderInfo.size());
    const std::int64_t pixelPosition = stream.Position();

    // The image keeps its rows bottom first and padded, exactly as the file holds
    // them, so the block goes out as it is, many rows per write.
    if (rowBytes > 0) {
        // Rows of 5760 bytes go out 728 at a time (4194304 / 5760, rounded down). A row longer
        // than the block would give 0 and stall the loop, hence the minimum of 1.
        const int rowsPerWrite = static_cast<int>(std::max<std::size_t>(1, RowsBlockBytes / rowBytes));
        // bottom is the lowest picture row not yet written, and the first of its block in memory.
        // With 1000 rows and 728 per write, the first write covers rows 999 to 272 and the second
        // the remaining 272 rows.
        for (int bottom = image.Height() - 1; bottom >= 0; bottom -= rowsPerWrite) {
            const int rows = std::min(rowsPerWrite, bottom + 1);
            WriteChecked(stream, image.Row(bottom), rowBytes * static_cast<std::size_t>(rows));
        }
    }

    const std::int64_t end = stream.Position();
    // Sizes are counted from start, not from the beginning of the stream, so they also hold for a
    // BMP written behind other data. The pixel offset comes to 14 + 40 = 54.
    const auto finalFile = FileHeader(static_cast<std::uint32_t>(end - start),
                                      static_cast<std::uint32_t>(pixelPosition - start));
    const auto finalInfo =
        InfoHeader(image, params, BitsPerPixel, static_cast<std::uint32_t>(end - pixelPosition));
    stream.Seek(start);
    WriteChecked(stream, finalFile.data(), finalFile.size());
    WriteChecked(stream, finalInfo.data(), finalInfo.size());
    // Leaves the position behind the image, so that a later write does not overwrite the pixels.
    stream.Seek(end);
    FlushChecked(stream);
}

void SaveBmpFile(const RasterImage& image, const ImageIoParams& params, const std::string& fileName) {
    FileOutputStream file(fileName);
    WriteBmp(file, image, params);
    file.Close();
}

}  // namespace quoralt
