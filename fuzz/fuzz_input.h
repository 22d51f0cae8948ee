// Reads the bytes a fuzzer hands a target as a stream of small choices:
// integers, flags and texts. Past the end every read gives zero or empty, so
// a target never has to check how much is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace parvanta::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::size_t left() const { return size_ - at_; }

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool flag() { return byte() & 1; }
    std::int32_t int32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | byte();
        return static_cast<std::int32_t>(value);
    }
    // A number in [low, high].
    int range(int low, int high) { return low + static_cast<int>(byte() % static_cast<unsigned>(high - low + 1)); }
    // A length byte, then that many bytes (fewer at the end of the input).
    std::string text() {
        std::string out;
        for (std::size_t n = byte(); n > 0 && at_ < size_; --n) out.push_back(static_cast<char>(data_[at_++]));
        return out;
    }
    // Everything not read yet.
    std::string rest() {
        std::string out(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
        at_ = size_;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace parvanta::fuzz
