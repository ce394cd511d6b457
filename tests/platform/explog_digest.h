// Digests of vrq_exp / vrq_log results over a fixed set of about 10^6
// arguments per function, generated with integer arithmetic only (no libm),
// so that any two builds -- GCC or Clang, -O0 or -O3, with or without
// -march=native, Linux or mingw-w64 under Wine -- can be compared bit for
// bit by comparing two 64-bit numbers.
#pragma once

#include "support/compare.h"
#include "support/random.h"

#include <bit>
#include <cstdint>

namespace vrqdigest {

using u64 = std::uint64_t;
using vrqtest::splitmix64;

inline u64 fnv(u64 h, u64 v)
{
    // any NaN counts as the default quiet NaN: payloads are not compared
    if (vrqtest::is_nan_bits(v))
        v = 0x7ff8000000000000ULL;
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 0x100000001b3ULL;
    }
    return h;
}

inline double u01(u64 r) { return static_cast<double>(r >> 11) * 0x1p-53; }
inline double pow2(int k) { return std::bit_cast<double>(static_cast<u64>(k + 1023) << 52); } // -1022..1023

// The i-th argument of each function (i < n).
inline double exp_argument(u64 &s)
{
    const u64 r = splitmix64(s), w = splitmix64(s) % 6;
    switch (w) {
    case 0: return std::bit_cast<double>(r);                          // any bit pattern
    case 1: return -746.0 + 1456.0 * u01(r);                          // the whole range
    case 2: return -745.2 + 37.0 * u01(r);                            // subnormal results
    case 3: return (-1.0 + 2.0 * u01(r)) * pow2(static_cast<int>(splitmix64(s) % 64) - 60); // small |x|
    case 4: return 700.0 + 10.0 * u01(r);                             // overflow border
    default: return -20.0 + 40.0 * u01(r);
    }
}

inline double log_argument(u64 &s)
{
    const u64 r = splitmix64(s), w = splitmix64(s) % 6;
    switch (w) {
    case 0: return std::bit_cast<double>(r);                          // any bit pattern
    case 1: return std::bit_cast<double>(r >> 1);                     // positive, log-uniform
    case 2: return std::bit_cast<double>(r >> 12);                    // subnormal
    case 3: return 1.0 + (-1.0 + 2.0 * u01(r)) * pow2(-static_cast<int>(splitmix64(s) % 53)); // near 1
    case 4: return 10.0 * u01(r);
    default: return 0.5 + 1.5 * u01(r);
    }
}

struct Digest {
    u64 exp_results = 0xcbf29ce484222325ULL;
    u64 log_results = 0xcbf29ce484222325ULL;
};

template <class FExp, class FLog>
Digest compute(FExp fexp, FLog flog, long n)
{
    Digest d;
    u64 s = 12345;
    for (long i = 0; i < n; ++i) {
        const double x = exp_argument(s);
        d.exp_results = fnv(d.exp_results, std::bit_cast<u64>(fexp(x)));
    }
    s = 67890;
    for (long i = 0; i < n; ++i) {
        const double x = log_argument(s);
        d.log_results = fnv(d.log_results, std::bit_cast<u64>(flog(x)));
    }
    return d;
}

} // namespace vrqdigest
