#include "image/readers/ImageReaders.h"

#include <cstring>

#include "image/readers/ReaderSupport.h"

namespace quoralt {

RasterImage ReadImageFile(const std::string& path) {
    readers::InputFile file(path);
    unsigned char magic[8] = {};
    const std::size_t got = std::fread(magic, 1, sizeof magic, file.Handle());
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
