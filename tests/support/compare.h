// Comparing doubles bit for bit, the one rule every test uses: equal bit
// patterns, except that an expected NaN matches any NaN (sign and payload
// are free) unless the caller asks for the exact NaN.  The sign of a zero
// must match.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vrqtest {

inline double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }
inline std::uint64_t to_bits(double d) { return std::bit_cast<std::uint64_t>(d); }

inline bool is_nan_bits(std::uint64_t b)
{
    return (b & 0x7ff0000000000000ULL) == 0x7ff0000000000000ULL &&
           (b & 0x000fffffffffffffULL) != 0;
}

inline bool bits_match(std::uint64_t expected, std::uint64_t got, bool exact_nan = false)
{
    if (exact_nan)
        return expected == got;
    if (is_nan_bits(expected))
        return is_nan_bits(got);
    return expected == got;
}

inline bool same(double expected, double got) { return bits_match(to_bits(expected), to_bits(got)); }

// "%a (0x<16 hex digits>)", for failure messages.
inline std::string describe(double x)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "%a (0x%016llx)", x, static_cast<unsigned long long>(to_bits(x)));
    return buf;
}

} // namespace vrqtest
