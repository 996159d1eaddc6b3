/*
 * Turns an image path into pixels, either as one whole picture or as rows drawn one at a time. The
 * kind of file is judged by its first bytes, not by its extension, and each kind goes to its own
 * decoder. OpenImageRows streams a binary PPM straight from disk, and sends anything else through
 * ReadImageFile, then hands out the rows of the finished picture. The two row sources differ in
 * byte order, so a caller has to ask RedFirst before using a row.
 */
#include "image/readers/ImageReaders.h"

#include <cstring>
#include <utility>
#include <vector>

#include "image/readers/ReaderSupport.h"

namespace quoralt {
namespace {

// A PPM file read as it is encoded: one row in memory at a time.
class PpmRows : public RowSource {
public:
    explicit PpmRows(const std::string& path) : file_(path) {
        const readers::PpmHeader header = readers::ReadPpmHeader(file_);
        // ReadPpmHeader lets oversized sides through unchecked, so they are refused here, before
        // the casts to int. MaxPixels is not applied, since only one row is ever held: at most
        // 1,000,000 * 3 bytes.
        if (header.Width > readers::MaxSide || header.Height > readers::MaxSide) {
            readers::ThrowReadError(path, "the image is too large");
        }
        width_ = static_cast<int>(header.Width);
        height_ = static_cast<int>(header.Height);
        row_.resize(static_cast<std::size_t>(width_) * 3);
    }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool RedFirst() const override { return true; }
    // The pointer is to the one row buffer, so the next call overwrites the row handed out before.
    // The bytes stay red, green, blue as in the file.
    const std::uint8_t* NextRow() override {
        file_.ReadExactly(row_.data(), row_.size(), "truncated PPM data");
        return row_.data();
    }

private:
    readers::InputFile file_;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> row_;
};

// A picture read whole, handed out row by row.
class WholeImageRows : public RowSource {
public:
    // rows_ is built from the member image_, not from the moved-from parameter. Members are
    // initialised in declaration order, so image_ must stay declared before rows_.
    explicit WholeImageRows(RasterImage image) : image_(std::move(image)), rows_(image_) {}
    int Width() const override { return rows_.Width(); }
    int Height() const override { return rows_.Height(); }
    const std::uint8_t* NextRow() override { return rows_.NextRow(); }

private:
    RasterImage image_;
    ImageRows rows_;
};

// A file shorter than two bytes gives false and so falls to ReadImageFile, which words the error.
// The file opened here is closed on return; PpmRows opens it afresh.
bool IsPpm(const std::string& path) {
    readers::InputFile file(path);
    char magic[2] = {};
    return std::fread(magic, 1, 2, file.Handle()) == 2 && magic[0] == 'P' && magic[1] == '6';
}

}  // namespace

std::unique_ptr<RowSource> OpenImageRows(const std::string& path) {
    if (IsPpm(path)) {
        return std::make_unique<PpmRows>(path);
    }
    return std::make_unique<WholeImageRows>(ReadImageFile(path));
}

RasterImage ReadImageFile(const std::string& path) {
    readers::InputFile file(path);
    unsigned char magic[8] = {};
    const std::size_t got = std::fread(magic, 1, sizeof magic, file.Handle());
    // The decoders expect to start at the first byte, signature included.
    std::rewind(file.Handle());
    if (got == 0) {
        readers::ThrowReadError(path, "the file is empty");
    }
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got == 8 && std::memcmp(magic, pngSignature, 8) == 0) {
        return readers::ReadPng(file);
    }
    if (got >= 2 && magic[0] == 'P' && magic[1] == '6') {
        return readers::ReadPpm(file);
    }
    // P6 was taken above, so this catches its relatives: a file starting with P5 is told that P5
    // is not supported.
    if (got >= 2 && magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '7') {
        readers::ThrowReadError(path, std::string("Netpbm format P") + static_cast<char>(magic[1]) +
                                          " is not supported, only binary PPM (P6)");
    }
    if (got >= 2 && magic[0] == 'B' && magic[1] == 'M') {
        return readers::ReadBmp(file);
    }
    readers::ThrowReadError(path, "not a PNG, binary PPM (P6) or BMP file");
}

}  // namespace quoralt
