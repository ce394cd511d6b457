/* The steps of vrq_log (platform/vrq_log.cpp) that other routines reuse for
 * a logarithm of their own: the table reduction x = 2^e y, z = c y - 1
 * exact; the fast path; the second step (z^2 split exactly, a two-level
 * sum) with its error bound; and the accurate path's atanh series in
 * 192-bit fixed point.
 * The derivations and bounds are next to their use in platform/vrq_log.cpp;
 * vrq_log calls these same functions, so every caller gets its bits.
 *
 * Only +, -, * of doubles and integer arithmetic; include after
 * platform/fp_guard.h. */
#pragma once

#include "platform/explog_fixed.h"
#include "platform/explog_fixed_consts.h"
#include "platform/log_fast_consts.h"
#include "platform/log_tables.h"

#include <bit>
#include <cstdint>

namespace vrq_log_steps {

/* Error bounds of the second step, rounding test included (derivation at
 * log_second_core in platform/vrq_log.cpp): 2^-78.57 + 2^-105 |h|
 * absolute, or for c = 1, e = 0 the relative 2^-69.55 |h| (the fast path's
 * log_fast_consts::kErrRel), 2^-101.23 |h| if |z| < 2^-26. */
inline constexpr double kErrSecond = 0x1.6p-79; /* 2^-78.54 */
inline constexpr double kErrSecondRel = 0x1p-104;
inline constexpr double kErrTiny = 0x1p-100;

/* x = 2^e y reduced: z = c y - 1 exactly, for x = bits ix (positive normal)
 * times 2^eadj. */
struct Reduced {
    unsigned i; /* table entry */
    std::int64_t e;
    double ed; /* e as a double */
    double z;
    const vrq_log_tables::LogEntry *T;
};

[[gnu::always_inline]] inline Reduced log_reduce(std::uint64_t ix, std::int64_t eadj)
{
    using namespace vrq_log_tables;
    Reduced R;
    const std::uint64_t tmp = ix - log_fast_consts::kOff;
    R.i = static_cast<unsigned>(tmp >> 43) & 511;
    R.e = (static_cast<std::int64_t>(tmp) >> 52) + eadj;
    /* c*y = kLogC[i] * Y * 2^-63 with Y the 53-bit significand of x, and
     * c*y - 1 is a double, so z_int = kLogC[i] * Y - 2^63 (|z_int| <= 2^54,
     * even, at most 53 significant bits) converts exactly and z is exact. */
    const std::uint64_t Y = ((ix << 12) >> 12) | 0x0010000000000000ULL;
    const std::int64_t z_int = static_cast<std::int64_t>((kLogC[R.i] * Y) ^ 0x8000000000000000ULL);
    R.z = static_cast<double>(z_int) * 0x1p-63;
    R.ed = static_cast<double>(R.e);
    R.T = &kLogT[R.i];
    return R;
}

/* Whether table entry i has c = 1 (y within 2^-9 of 1). */
inline bool c_is_one(unsigned i) { return i - (log_fast_consts::kLogOne - 2) <= 2; }

/* The fast path: ln x ~ h + l within err for the reduced x (derivation at
 * log_fast in platform/vrq_log.cpp). */
[[gnu::always_inline]] inline void log_fast(const Reduced &R, double &h, double &l, double &err)
{
    using namespace vrq_log_tables;
    using namespace log_fast_consts;
    const double z = R.z, ed = R.ed;
    const double z2 = z * z;
    if (!c_is_one(R.i)) [[likely]] {
        const double H = ed * kLn2Hi + R.T->l1; /* exact */
        const double p = z2 * ((kLogP2 + z * kLogP3) + z2 * ((kLogP4 + z * kLogP5) + z2 * kLogP6));
        h = H + z;
        const double l0 = (H - h) + z;
        l = (l0 + (R.T->l2 + ed * kLn2Lo)) + p;
        err = kErrAbs;
        return;
    }
    if (R.e != 0) {
        const double q = (kLogQ0 + z * kLogQ1) + z2 * ((kLogQ2 + z * kLogQ3) + z2 * (kLogQ4 + z * kLogQ5));
        const double H = ed * kLn2Hi;
        const double p = z2 * (-0.5 + z * q);
        h = H + z;
        const double l0 = (H - h) + z;
        l = (l0 + ed * kLn2Lo) + p;
        err = kErrAbsOne;
        return;
    }
    /* log_second_core with H = 0 and m = 0 (the zero terms dropped, which
     * changes no value) */
    const double q = (kLogQ0 + z * kLogQ1) + z2 * ((kLogQ2 + z * kLogQ3) + z2 * (kLogQ4 + z * kLogQ5));
    const double w = z * 0x1p27;
    const double zh = (z + w) - w;
    const double zl = z - zh;
    const double a = -0.5 * (zh * zh);
    const double b = -0.5 * (zl * (z + zh));
    const double tail = (z2 * z) * q;
    h = z + a;
    const double l2 = (z - h) + a;
    l = l2 + (b + tail);
    err = std::bit_cast<double>(std::bit_cast<std::uint64_t>(h) & 0x7fffffffffffffffULL) * kErrRel;
}

/* The second step: ln x ~ h + l for the reduced x (bound: log_second_err;
 * derivation in platform/vrq_log.cpp). */
[[gnu::always_inline]] inline void log_second_core(const Reduced &R, double &h, double &l)
{
    using namespace vrq_log_tables;
    const double z = R.z, ed = R.ed;
    const double z2 = z * z;
    const double H = ed * kLn2Hi + R.T->l1; /* exact */
    const double m = R.T->l2 + ed * kLn2Lo;
    const double q = (kLogQ0 + z * kLogQ1) + z2 * ((kLogQ2 + z * kLogQ3) + z2 * (kLogQ4 + z * kLogQ5));
    const double w = z * 0x1p27;
    const double zh = (z + w) - w;     /* z rounded to 26 bits */
    const double zl = z - zh;          /* exact */
    const double a = -0.5 * (zh * zh); /* exact */
    const double b = -0.5 * (zl * (z + zh));
    const double tail = (z2 * z) * q;
    const double h1 = H + z;
    const double l1 = (H - h1) + z;
    h = h1 + a;
    const double l2 = (h1 - h) + a;
    l = (l1 + l2) + ((b + tail) + m);
}

/* The second step's error bound (see log_second_core). */
inline double log_second_err(const Reduced &R, double h)
{
    const double ah = std::bit_cast<double>(std::bit_cast<std::uint64_t>(h) & 0x7fffffffffffffffULL);
    if (R.e == 0 && c_is_one(R.i)) {
        const double az = std::bit_cast<double>(std::bit_cast<std::uint64_t>(R.z) & 0x7fffffffffffffffULL);
        return ah * (az < 0x1p-26 ? kErrTiny : log_fast_consts::kErrRel);
    }
    return kErrSecond + ah * kErrSecondRel;
}

/* The accurate path's series: |ln y| = P 2^(-191-t) for y = Y 2^-53 in
 * [sqrt(2)/2, sqrt(2)), y != 1, given num = |Y - 2^53| != 0 and
 * den = Y + 2^53; returns t (>= 2).  ln y = 2 atanh(u), u = num/den =
 * A/den 2^-t with A/den in [1/2, 1), U = floor(2^192 A/den) by long
 * division, w = u^2 truncated to 192 bits, S - 1 = sum w^n/(2n+1) by Horner
 * and P = U + floor(U (S-1) / 2^192): relative error below 2^-189
 * (derivation at log_accurate in platform/vrq_log.cpp). */
inline int log_atanh_fixed(vrq_fixed::u64 num, vrq_fixed::u64 den, vrq_fixed::u64 P[4])
{
    using namespace vrq_fixed;
    int t = std::countl_zero(num) - std::countl_zero(den);
    u64 A = num << t;
    if (A >= den) {
        --t;
        A = num << t;
    }
    /* A/den in [1/2, 1): U = floor(A 2^192 / den) */
    u64 U[3];
    u128 rem = A;
    for (int k = 0; k < 3; ++k) {
        const u128 cur = rem << 64;
        U[k] = static_cast<u64>(cur / den);
        rem = cur % den;
    }
    u64 w[3];
    mul3(w, U, U);
    shr3(w, w, 2 * t);
    int terms;
    if (t == 2)
        terms = 37; /* w <= 0.02944 < 2^-5.08: w^38/77 < 2^-199 */
    else
        terms = (196 + 2 * t - 1) / (2 * t) - 1; /* w < 2^-2t */
    if (terms < 1)
        terms = 1;
    u64 s[3] = {kInvOdd[terms][0], kInvOdd[terms][1], kInvOdd[terms][2]};
    for (int n = terms - 1; n >= 1; --n) {
        mul3(s, s, w);
        add3(s, s, kInvOdd[n]);
    }
    mul3(s, s, w); /* S - 1 */
    u64 us[3];
    mul3(us, U, s);
    u64 low[3];
    const u64 carry = add3(low, U, us);
    P[0] = carry;
    P[1] = low[0];
    P[2] = low[1];
    P[3] = low[2];
    return t;
}

} // namespace vrq_log_steps
