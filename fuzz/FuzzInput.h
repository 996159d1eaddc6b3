#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quoralt::fuzz {

// Takes numbers and bytes from the front of a fuzzer's input; past its end every
// number is 0 and every text empty.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A number from low to high, both included.
    int Between(int low, int high) {
        const unsigned value = static_cast<unsigned>(Byte()) << 8 | Byte();
        return low + static_cast<int>(value % static_cast<unsigned>(high - low + 1));
    }
    bool Flag() { return (Byte() & 1) != 0; }
    // Up to the next zero byte (taken) or the end.
    std::string Text() {
        std::string text;
        while (at_ < size_ && data_[at_] != 0) {
            text.push_back(static_cast<char>(data_[at_++]));
        }
        if (at_ < size_) {
            ++at_;
        }
        return text;
    }
    std::string Rest() {
        std::string rest(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
        at_ = size_;
        return rest;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace quoralt::fuzz
