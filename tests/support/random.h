// Reproducible pseudo-random numbers for tests and benchmarks.
//
// Rng draws from the raw 64-bit stream of mt19937_64, which the C++ standard
// fixes (its distributions it does not), and turns each draw into a number
// with integer and exactly rounded operations only, so every compiler and
// platform sees the same arguments as long as the draws are made in
// statement order.  splitmix64 (Steele, Lea and Flood, "Fast splittable
// pseudorandom number generators", OOPSLA 2014) is the generator of the
// programs that must not depend on the C++ library at all.
#pragma once

#include <cstdint>
#include <random>

namespace vrqtest {

struct Rng {
    std::mt19937_64 g;
    explicit Rng(std::uint64_t seed) : g(seed) {}
    std::uint64_t bits() { return g(); }
    double u01() { return static_cast<double>(g() >> 11) * 0x1p-53; } // [0, 1)
    double uniform(double a, double b) { return a + (b - a) * u01(); }
    // lo + (a draw modulo hi - lo + 1): uniform up to a bias of (hi - lo) / 2^64
    long integer(long lo, long hi) { return lo + static_cast<long>(g() % static_cast<std::uint64_t>(hi - lo + 1)); }
    double sign() { return (g() & 1) ? -1.0 : 1.0; }
};

inline std::uint64_t splitmix64(std::uint64_t &state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace vrqtest
