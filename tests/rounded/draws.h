// Arguments for the rounded family's tests from the reproducible generator
// (support/random.h), each draw in its own statement so that every compiler
// sees the same sequence (the order of evaluation of function arguments and
// operands is unspecified).
#pragma once

#include "support/compare.h"
#include "support/random.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <vector>

namespace vrqtest {

// base times VRQ_SWEEP_SCALE (a positive factor in the environment; 1
// without it): the sweeps' counts.
inline long sweep_count(long base)
{
    const char *s = std::getenv("VRQ_SWEEP_SCALE");
    const double f = s != nullptr && *s != '\0' ? std::strtod(s, nullptr) : 1.0;
    return static_cast<long>(static_cast<double>(base) * (f > 0 ? f : 1.0));
}

// One part of a sweep: its name, its count before scaling, its draw.
struct SweepPart {
    const char *name;
    long n;
    std::function<double(Rng &)> gen;
};

// 2^e (1 + u): e uniform in [lo, hi], then u uniform in [0, 1).
inline double log_uniform(Rng &r, int lo, int hi)
{
    const int e = static_cast<int>(r.integer(lo, hi));
    const double m = 1.0 + r.u01();
    return std::ldexp(m, e);
}

// A random sign, then 2^e (1 + u) as above.
inline double signed_log_uniform(Rng &r, int lo, int hi)
{
    const double s = r.sign();
    return s * log_uniform(r, lo, hi);
}

// A random sign, then a uniform draw from [a, b).
inline double signed_uniform(Rng &r, double a, double b)
{
    const double s = r.sign();
    return s * r.uniform(a, b);
}

// m 2^e: m uniform in [m_lo, m_hi], then e uniform in [e_lo, e_hi].
inline double scaled_integer(Rng &r, long m_lo, long m_hi, int e_lo, int e_hi)
{
    const double m = static_cast<double>(r.integer(m_lo, m_hi));
    const int e = static_cast<int>(r.integer(e_lo, e_hi));
    return std::ldexp(m, e);
}

// The midpoint family of ln phi: x = m 2^e with m odd and m^2 of exactly 54
// bits (m in [94906267, 2^27 - 1]), e uniform in [e_lo, e_hi].
inline double midpoint_family(Rng &r, int e_lo, int e_hi)
{
    const double m = static_cast<double>(94906267 + 2 * r.integer(0, 19640000));
    const int e = static_cast<int>(r.integer(e_lo, e_hi));
    return std::ldexp(m, e);
}

// The double k steps of the bit pattern away from x (k may be negative).
inline double ulps_from(double x, long k)
{
    return from_bits(static_cast<std::uint64_t>(static_cast<long long>(to_bits(x)) + k));
}

// x and the n bit patterns on each side of it, in order.
inline void around(std::vector<double> &v, double x, long n = 64)
{
    for (long k = -n; k <= n; ++k)
        v.push_back(ulps_from(x, k));
}

} // namespace vrqtest
