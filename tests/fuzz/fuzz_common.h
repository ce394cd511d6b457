// Helpers shared by the fuzz targets: doubles taken from the raw input as
// bit patterns, and an invariant check that aborts with a message (libFuzzer
// then records the input as a crash).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vrqfuzz {

// Reads the next 8 bytes as a double's bit pattern (zero-padded at the end).
class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    std::uint64_t bits()
    {
        std::uint64_t v = 0;
        const std::size_t n = size_ - pos_ < 8 ? size_ - pos_ : 8;
        std::memcpy(&v, data_ + pos_, n);
        pos_ += n;
        return v;
    }
    double number() { return std::bit_cast<double>(bits()); }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool empty() const { return pos_ >= size_; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

[[noreturn]] inline void violated(const char *what, const char *routine, double x, double got)
{
    std::fprintf(stderr, "invariant violated: %s: %s(%a) gave %a\n", what, routine, x, got);
    std::abort();
}

#define VRQ_REQUIRE(cond, routine, x, got)                                                        \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::vrqfuzz::violated(#cond, routine, x, got);                                           \
    } while (0)

} // namespace vrqfuzz
