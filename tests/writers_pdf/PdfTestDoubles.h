#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Error.h"
#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt::testing {

class FixedClock : public Clock {
public:
    explicit FixedClock(LocalDateTime time) : time_(time) {}
    LocalDateTime Now() const override { return time_; }

private:
    LocalDateTime time_;
};

// 31 January 2024, 23:59:59.
inline std::shared_ptr<const Clock> EndOfJanuary2024() {
    return std::make_shared<FixedClock>(LocalDateTime{2024, 1, 31, 23, 59, 59});
}

// Bytes a fake JPEG file of the given size is made of: SOI, a pattern, EOI.
inline std::string FakeJpegBytes(std::size_t size, std::uint8_t seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + seed) % 251);
    }
    if (size >= 4) {
        bytes[0] = '\xFF';
        bytes[1] = '\xD8';
        bytes[size - 2] = '\xFF';
        bytes[size - 1] = '\xD9';
    }
    return bytes;
}

// Stands in for the JPEG encoder: the output size is chosen by the image width;
// an image width listed in FailFor throws as the real encoder does.
struct FakeJpegEncoder {
    std::map<int, std::size_t> SizeForWidth;
    std::map<int, std::string> FailFor;
    std::shared_ptr<std::vector<int>> QualitiesSeen = std::make_shared<std::vector<int>>();

    void operator()(OutputStream& stream, const RasterImage& image, const ImageIoParams& params) const {
        QualitiesSeen->push_back(params.JpegQuality);
        if (const auto fail = FailFor.find(image.Width()); fail != FailFor.end()) {
            throw Error(fail->second);
        }
        const auto size = SizeForWidth.find(image.Width());
        const std::string bytes = FakeJpegBytes(size == SizeForWidth.end() ? 64 : size->second,
                                                static_cast<std::uint8_t>(image.Width()));
        WriteChecked(stream, bytes.data(), bytes.size());
    }
};

inline PdfDocumentSeams FakeSeams(const FakeJpegEncoder& encoder) {
    PdfDocumentSeams seams;
    seams.EncodeJpeg = encoder;
    seams.Clock = EndOfJanuary2024();
    return seams;
}

// The parameter set as the program has it while a document is open.
inline ImageIoParams ProgramPdfParams() {
    ImageIoParams params;
    params.PdfCompression = PdfCompression::Jpeg;
    params.PdfTitle = "Webpage snapshot by Orvessa Quoralt";
    params.PdfCreator = "Orvessa Quoralt";
    params.PdfProducer = "Orvessa Quoralt v1.2";
    return params;
}

}  // namespace quoralt::testing
