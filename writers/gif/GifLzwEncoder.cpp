/*
 * Compresses colour indexes into the image data of a GIF: the code size byte, LZW codes packed
 * into length-prefixed sub-blocks, and a zero terminator. Rows are visited in storage order and
 * fed pixel by pixel to the encoder, which grows a string table and emits a code whenever the
 * current string is not in it. Codes pass through a bit accumulator, a sub-block and an output
 * buffer before they reach the stream. The encoder needs Start once, then Add for each further
 * pixel, then Finish; FinishEmpty stands alone.
 */
#include "writers/gif/GifLzwEncoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "base/Error.h"

namespace quoralt {

namespace {

constexpr int MaxBits = 12;
constexpr std::int32_t MaxMaxCode = 1 << MaxBits;  // 4096: the table is full
constexpr int HashSize = 5003;                     // prime, about 80% occupancy at most
constexpr int HashShift = 4;                       // 8 - doublings of 5003 to reach 65536
// The length byte could hold up to 255; a length of 0 is reserved for the terminator.
constexpr std::size_t SubBlockSize = 254;
// Whole sub-blocks are gathered into larger writes; the bytes are the same.
constexpr std::size_t OutputChunk = 256 * (SubBlockSize + 1);

// The order in which rows are stored: top to bottom, or the interlaced passes.
template <typename Visit>
void ForEachGifRow(int height, bool interlaced, Visit visit) {
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            visit(y);
        }
        return;
    }
    // For 10 rows the passes store 0 8, then 4, then 2 6, then 1 3 5 7 9.
    constexpr int starts[] = {0, 4, 2, 1};
    constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass]) {
            visit(y);
        }
    }
}

class LzwEncoder {
public:
    LzwEncoder(OutputStream& stream, int codeSize)
        : stream_(stream),
          initialBits_(codeSize + 1),
          clearCode_(1 << codeSize),
          endCode_(clearCode_ + 1),
          freeCode_(clearCode_ + 2),
          bits_(initialBits_),
          maxCode_(MaxCodeFor(bits_)) {
        hash_.fill(-1);
        output_.reserve(OutputChunk + SubBlockSize + 1);
        const auto sizeByte = static_cast<std::uint8_t>(codeSize);
        output_.push_back(sizeByte);
    }

    // The first pixel has no string to extend, so it only becomes the prefix. The clear code goes
    // out first at the initial width.
    void Start(std::uint8_t first) {
        prefix_ = first;
        Emit(clearCode_);
    }

    // Extends the current string by one pixel. If the table knows the longer string, only prefix_
    // changes; otherwise the prefix is emitted, the longer string is entered, and a new one starts
    // at c.
    void Add(std::uint8_t c) {
        // The prefix is below 4096, so it fits under c and each pair has its own key. For c 5 and
        // prefix 3 the key is 20483 and the first slot is 80 ^ 3 = 83. That slot is at most 4095,
        // inside the table.
        const std::int32_t key = (static_cast<std::int32_t>(c) << MaxBits) + prefix_;
        int i = (c << HashShift) ^ prefix_;
        if (hash_[static_cast<std::size_t>(i)] == key) {
            prefix_ = code_[static_cast<std::size_t>(i)];
            return;
        }
        if (hash_[static_cast<std::size_t>(i)] >= 0) {
            // From slot 83 the step is 4920, so the next slot is 83 - 4920 + 5003 = 166. Slot 0
            // would give a step of 5003 and come back to itself, so it uses 1.
            const int displacement = i == 0 ? 1 : HashSize - i;
            do {
                i -= displacement;
                if (i < 0) {
                    i += HashSize;
                }
                if (hash_[static_cast<std::size_t>(i)] == key) {
                    prefix_ = code_[static_cast<std::size_t>(i)];
                    return;
                }
                // A slot holding key 0 ends the probe like an empty one.
            } while (hash_[static_cast<std::size_t>(i)] > 0);
        }
        Emit(prefix_);
        // When all 4096 codes are taken, the new string is dropped and the table starts afresh;
        // the prefix before it has already gone out.
        if (freeCode_ < MaxMaxCode) {
            code_[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(freeCode_++);
            hash_[static_cast<std::size_t>(i)] = key;
        } else {
            ClearTable();
        }
        prefix_ = c;
    }

    // Ends the data: the last prefix, the end code, then the terminator.
    void Finish() {
        Emit(prefix_);
        Emit(endCode_);
        // Emitting the end code has flushed the last partial sub-block, so the terminator follows
        // all the data.
        output_.push_back(0);
        WriteOutput();
    }

    // For an image without pixels: just clear and end.
    void FinishEmpty() {
        Emit(clearCode_);
        Emit(endCode_);
        output_.push_back(0);
        WriteOutput();
    }

private:
    static std::int32_t MaxCodeFor(int bits) { return (1 << bits) - 1; }

    void ClearTable() {
        hash_.fill(-1);
        freeCode_ = clearCode_ + 2;
        // Set before Emit, which still writes the clear code at the old width and then returns to
        // the initial one.
        clearFlag_ = true;
        Emit(clearCode_);
    }

    void Emit(std::int32_t code) {
        // Keeps just the bits still pending, at most 7 here, and puts the new code above them. At
        // 9 bits, clear code 256 sends byte 0 and leaves one bit set; code 5 then makes 1 + (5 <<
        // 1) = 11, sent as the next byte with 2 bits left over.
        accumulator_ &= (std::uint32_t{1} << pendingBits_) - 1;
        accumulator_ |= static_cast<std::uint32_t>(code) << pendingBits_;
        pendingBits_ += bits_;
        while (pendingBits_ >= 8) {
            PutByte(static_cast<std::uint8_t>(accumulator_));
            accumulator_ >>= 8;
            pendingBits_ -= 8;
        }
        // The width changes after the code: a code is written at the width in force.
        if (clearFlag_) {
            bits_ = initialBits_;
            maxCode_ = MaxCodeFor(bits_);
            clearFlag_ = false;
        } else if (freeCode_ > maxCode_) {
            // Add enters a string after its Emit, so the width grows one code later. Once entry
            // 511 is made, the next code still takes 9 bits and those after it 10. At 12 bits the
            // limit becomes 4096, which freeCode_ never exceeds, so there is no 13th bit.
            ++bits_;
            maxCode_ = bits_ == MaxBits ? MaxMaxCode : MaxCodeFor(bits_);
        }
        if (code == endCode_) {
            // Sends the last bits as a byte filled up with zeros, as no later code will complete
            // it.
            while (pendingBits_ > 0) {
                PutByte(static_cast<std::uint8_t>(accumulator_));
                accumulator_ >>= 8;
                pendingBits_ = std::max(pendingBits_ - 8, 0);
            }
            FlushBlock();
        }
    }

    void PutByte(std::uint8_t byte) {
        block_[blockLength_++] = byte;
        if (blockLength_ == SubBlockSize) {
            FlushBlock();
        }
    }

    void FlushBlock() {
        // An empty sub-block would be a zero length byte, which a reader takes for the terminator.
        if (blockLength_ == 0) {
            return;
        }
        output_.push_back(static_cast<std::uint8_t>(blockLength_));
        output_.insert(output_.end(), block_.begin(),
                       block_.begin() + static_cast<std::ptrdiff_t>(blockLength_));
        blockLength_ = 0;
        if (output_.size() >= OutputChunk) {
            WriteOutput();
        }
    }

    void WriteOutput() {
        // Not checked: a failure inside the image data is not detected; the
        // writer's checkpoints lie before it.
        static_cast<void>(stream_.Write(output_.data(), output_.size()));
        output_.clear();
    }

    OutputStream& stream_;
    // The members from here to maxCode_ are initialised in this order, each from earlier ones, so
    // they must not be reordered. Code size 8 gives 9 bits, clear 256, end 257, first free 258 and
    // limit 511.
    const int initialBits_;
    const std::int32_t clearCode_;
    const std::int32_t endCode_;
    std::int32_t freeCode_;
    int bits_;
    std::int32_t maxCode_;
    bool clearFlag_ = false;
    // The code of the string matched so far, which has not been emitted yet.
    std::int32_t prefix_ = 0;
    std::uint32_t accumulator_ = 0;
    int pendingBits_ = 0;
    // Keys, with -1 for a free slot; code_ holds the string's code at the same slot.
    std::array<std::int32_t, HashSize> hash_{};
    std::array<std::uint16_t, HashSize> code_{};
    std::array<std::uint8_t, SubBlockSize> block_{};
    std::size_t blockLength_ = 0;
    std::vector<std::uint8_t> output_;
};

}  // namespace

// An index is used directly as a code, so each must be below 1 << codeSize; a larger one would be
// read as a control code or a table entry.
void GifLzwEncode(OutputStream& stream, int width, int height, bool interlaced,
                  std::span<const std::uint8_t> indexes, int bitsPerPixel) {
    if (width < 0 || height < 0 || bitsPerPixel < 1 || bitsPerPixel > 8 ||
        indexes.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw Error("Invalid GIF image data", ErrorKind::InvalidInput);
    }
    // GIF allows no code size below 2, so two-colour images use 2 as well, with clear code 4 and
    // end code 5.
    const int codeSize = bitsPerPixel == 1 ? 2 : bitsPerPixel;
    auto encoder = std::make_unique<LzwEncoder>(stream, codeSize);
    if (width == 0 || height == 0) {
        encoder->FinishEmpty();
        return;
    }
    const auto rowLength = static_cast<std::size_t>(width);
    bool first = true;
    ForEachGifRow(height, interlaced, [&](int y) {
        const std::uint8_t* row = indexes.data() + static_cast<std::size_t>(y) * rowLength;
        std::size_t x = 0;
        // Row 0 comes first in both row orders, and the width is above zero here, so row[0]
        // exists.
        if (first) {
            encoder->Start(row[0]);
            first = false;
            x = 1;
        }
        for (; x < rowLength; ++x) {
            encoder->Add(row[x]);
        }
    });
    encoder->Finish();
}

}  // namespace quoralt
