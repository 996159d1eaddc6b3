#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/OutputStream.h"
#include "image/RasterImage.h"

namespace quoralt::gif_test {

// A page-like picture: white ground, anti-aliased text in grey and link blue,
// a gradient banner, photo-like blocks. Far more than 256 colours; the same
// every time for the same size.
RasterImage MakeCaptureLikeImage(int width, int height);

// A picture of exactly the given colours (<= 256), laid out unevenly so that
// flips, swapped channels or a shifted row show at once.
RasterImage MakeFewColorImage(int width, int height, int colorCount);

// The colour at position i of a set of distinct, non-grey colours.
void DistinctColor(int i, std::uint8_t& blue, std::uint8_t& green, std::uint8_t& red);

struct DecodedGif {
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    int BackgroundIndex = 0;
    bool Interlaced = false;
    std::vector<std::uint8_t> ColorTable;  // red, green, blue per entry
    std::vector<std::uint8_t> Indexes;     // top row first, after de-interlacing
    RasterImage Pixels;
    // Extensions in file order: label and the concatenated sub-blocks.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> Extensions;
};

// Decodes with giflib's own reader; throws std::runtime_error on any giflib error.
DecodedGif DecodeWithGiflib(const std::vector<std::uint8_t>& file);
// Decodes with ImageMagick's convert into 8-bit RGB.
RasterImage DecodeWithImageMagick(const std::string& path);

// Runs a shell command; returns its standard output and exit status.
std::string RunCommand(const std::string& command, int* status = nullptr);

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Writes a binary PPM of the image (for the peer tools).
void WritePpm(const std::string& path, const RasterImage& image);
// Peak signal-to-noise ratio over all channels, in dB.
double Psnr(const RasterImage& a, const RasterImage& b);
int CountColors(const RasterImage& image);

// A unique path in the temporary folder, removed at destruction.
class TempPath {
public:
    explicit TempPath(const std::string& suffix);
    ~TempPath();
    TempPath(const TempPath&) = delete;
    TempPath& operator=(const TempPath&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Accepts the first `limit` bytes, then nothing; records every request.
class LimitedOutputStream : public OutputStream {
public:
    explicit LimitedOutputStream(std::size_t limit) : limit_(limit) {}
    std::size_t Write(const void* data, std::size_t count) override;
    std::int64_t Position() const override { return static_cast<std::int64_t>(bytes_.size()); }
    void Seek(std::int64_t) override {}

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::size_t Requested() const { return requested_; }

private:
    std::size_t limit_;
    std::size_t requested_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// A plain GIF LZW decoder of our own for checking the encoder's code stream.
struct LzwTrace {
    int CodeSize = 0;
    std::vector<std::size_t> SubBlockSizes;
    std::vector<int> Codes;
    std::vector<int> Widths;     // width each code was read at
    std::vector<int> TableAdds;  // entries added since the previous clear, per clear code
    std::vector<std::uint8_t> Indexes;
    bool Terminated = false;    // a zero block ended the data
    std::size_t BytesUsed = 0;  // image data bytes consumed, terminator included
};
// data starts at the code size byte.
LzwTrace DecodeLzw(const std::uint8_t* data, std::size_t size);

}  // namespace quoralt::gif_test
