/* e^-V for the rounded family (internal): the exponential that the density
 * uses now and the erfc core is to share (e^(-z^2)), as a fast path with
 * its rounding test and a fixed-point accurate path.
 *
 *  - exp_neg_fast(s, vl): e^-(s + vl) ~ 2^e (hi + lo), e = k >> 9, with
 *    relative error below 2^-71.82, by vrq_exp's method (platform/vrq_exp.cpp
 *    and its tables: 2^(j/512) to 26 bits, e^r - 1 - r of degree 5), the low
 *    part vl entering the reduced argument.
 *  - exp_neg_round: the rounding test, normal and subnormal results (the
 *    latter rounded at the subnormal quantum directly); false when it cannot
 *    decide.  round_scaled_abs is the same test for any 2^e (hi + lo) with
 *    an absolute error bound on hi + lo (the location/scale density divides
 *    by sigma's significand before it), overflow to +inf included.
 *  - exp_neg_accurate(V): V given in fixed point with 192 fraction bits
 *    within 3 2^-192; relative error below 2^-187.6, one rounding, and its
 *    own rounding test reported to the caller; exp_neg_fixed gives the same
 *    value before its rounding, as a 256-bit integer and an exponent.
 * Derivations next to each function.  The functions are inline (the fast
 * ones always inlined into each instance of the routines); the accurate one
 * is integer arithmetic and the same for every instance. */
#ifndef VRQWUERF_ROUNDED_EXP_NEG_H
#define VRQWUERF_ROUNDED_EXP_NEG_H

#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "rounded/fast_consts.h"
#include "platform/exp_fast_consts.h"
#include "platform/exp_tables.h"
#include "platform/explog_fixed.h"
#include "platform/explog_fixed_consts.h"

#include <bit>
#include <cstdint>

namespace vrq::rounded {

struct ExpNeg {
    double hi, lo;
    std::int64_t k; /* e = k >> 9 */
};

namespace exp_neg_detail {
using exp_fast_consts::kShift;   /* v + kShift rounds v to an integer */
using exp_fast_consts::kSplit27; /* (r + kSplit27) - kSplit27: r rounded to a multiple of 2^-27 */
/* The accurate path's error bound in units of 2^-192 of the fixed-point
 * 1 + f in [1, 2]: 2^-187.6 relative is below 21.2 units. */
inline constexpr std::uint64_t kAccErrUnits = 32;
} // namespace exp_neg_detail

/* kExpNegErr (rounded/fast_consts.h): the absolute error bound for hi + lo
 * in [0.9993, 2), rounding test included: 2^-70.54 < kExpNegErr = 2^-70.41
 * (derivation at exp_neg_fast). */

/* e^-V ~ 2^e (hi + lo) for V = s + vl + ev with 1/2 <= s < 745.2, |vl| <
 * 2^-41.9 and |ev| < 2^-94.3 (the caller's error on V).  Errors relative to
 * tau in units of 2^-76, following exp_fast in platform/vrq_exp.cpp with
 * y = -V = -s - vl:
 *  - k = round(-s kInvLn2N): |y 512/ln 2 - k| <= 1/2 + 2^-33.9 + 2^-32.4
 *    (the last from vl and ev), |k| <= 551000 < 2^19.08; with |delta| <
 *    2^-26.09, |r| <= 2^-10.52874 (the vl term moves it by 2^-41), inside
 *    the fit's interval 2^-10.5287.
 *  - r0 = -s - k kLn2NHi is exact: k kLn2NHi is an exact multiple of 2^-42,
 *    s a multiple of 2^-53 (s >= 1/2), |r0| < 2^-10.
 *  - d = RN(RN(RN(k kLn2NLo) + delta) + vl): |k kLn2NLo| < 2^-24.40, the
 *    partial sums stay below 2^-24.009 < 2^-24, three roundings of 2^-78:
 *    0.75; delta's own error 2^-80.01 and k times the rest of ln(2)/512
 *    2^-79.22: 0.17; ev: 2^-18.3 units.  So r = r0 - d + er, |er| < 0.92
 *    units = 2^-76.12.
 *  - q ~ Q(r) = e^r - 1 - r: the fit 2^-75.02 (1.97); rh = RN(r0 - d) off r
 *    by 2^-64 + 2^-76.12 times |Q'| < 2^-10.52 (2.83); the evaluation
 *    2^-73.45 (5.86), as in vrq_exp.
 *  - s1 = RN(RN(r2 - d) + q), |s1| < 2^-21.7: 2^-77 + 2^-75 (2.5).
 *  - lo = RN(tau s1), |lo| < 2^-20.7: 2^-74 (4).
 *  Total 0.92 + 1.97 + 2.83 + 5.86 + 2.5 + 4 = 18.08 units relative to tau,
 *  18.1 relative to y = 2^-e e^-V >= 0.99932 tau (2^-71.82); the rounding of
 *  lo -+ err in the test adds 2^-74 (4 units): 22.1 units, 2^-71.54
 *  relative, 2^-70.54 absolute as y < 2. */
[[gnu::always_inline]] inline ExpNeg exp_neg_fast(double s, double vl)
{
    using namespace vrq_exp_tables;
    using namespace exp_neg_detail;
    ExpNeg out;
    const double kd0 = kShift - s * kInvLn2N;
    out.k = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(kd0) - std::bit_cast<std::uint64_t>(kShift));
    const double kd = kd0 - kShift; /* k, exactly */
    const ExpEntry &T = kExpT[out.k & 511];
    const double r0 = -s - kd * kLn2NHi; /* exact */
    const double d = ((kd * kLn2NLo + T.delta) + vl);
    const double rh = r0 - d;
    const double r1 = (r0 + kSplit27) - kSplit27; /* multiple of 2^-27 */
    const double r2 = r0 - r1;                    /* exact */
    const double rr = rh * rh;
    const double q = rr * ((kExpC2 + rh * kExpC3) + rr * (kExpC4 + rh * kExpC5));
    out.hi = T.tau + T.tau * r1; /* exact */
    out.lo = T.tau * ((r2 - d) + q);
    return out;
}

/* RN(2^e (hi + lo)) for an approximation hi + lo in [0.999, 2] with
 * |lo| <= lmax < 2^-19.6 and absolute error e_a, given err >= e_a + 2^-52
 * lmax and 2^-72 <= err <= 2^-69 (the 2^-52 lmax pays for the roundings of
 * lo -+ err, or of c and c -+ E below); true and *result set when the
 * rounding test decides, false otherwise.  Any e <= 2^30: results of 2^1024
 * or more after rounding are +inf, those below 2^-1022 are rounded at the
 * subnormal quantum directly and those below 2^-1076 are +0. */
[[gnu::always_inline]] inline bool round_scaled_abs(double hi, double lo, std::int64_t e, double err, double *result)
{
    if (e > -1022 || (e == -1022 && hi + lo >= 1.0)) [[likely]] {
        const double u = hi + (lo - err), v = hi + (lo + err);
        if (u != v)
            return false;
        if (e > 1023) [[unlikely]] { /* u 2^1024 (finite for u < 1), or beyond: +inf */
            *result = (u * 0x1p1023) * pow2(e - 1023 < 1023 ? e - 1023 : 1023);
            return true;
        }
        *result = u * pow2(e);
        return true;
    }
    if (e < -1076) { /* 2^e (hi + lo) < 2^-1076: +0 */
        *result = 0.0;
        return true;
    }
    /* Subnormal result, as in vrq_exp: with s = 2^(e+1022), W = s (hi + lo)
     * < 1 and the result is 2^-1022 (RN(1 + W) - 1), whose quantum in
     * [1, 2) is the subnormal one; 1 + W = a + c with a = RN(1 + wh),
     * b = (1 - a) + wh exact (|b| <= 2^-53), c = RN(b + wl).  Error: e_a s;
     * the roundings of c and of c -+ E, |c| <= 2^-53 + lmax s: 2^-106 +
     * 2^-53 lmax s (+ 2^-53 E) each.  E = s err + 2^-104 covers s (e_a +
     * 2^-52 lmax) + 2^-105 with room for the 2^-53 E terms, and keeps the
     * test sharp where W is tiny (results near 2^-1075, the boundary
     * between +0 and 2^-1074).  (exp_neg_round: e_a = 2^-70.82, lmax =
     * 2^-20.7, e_a + 2^-72.7 = 2^-70.47 < kExpNegErr.) */
    const double s = pow2(e + 1022);
    const double wh = hi * s, wl = lo * s; /* exact */
    const double a = 1.0 + wh;
    const double b = (1.0 - a) + wh;
    const double c = b + wl;
    const double E = err * s + 0x1p-104;
    const double u = a + (c - E), v = a + (c + E);
    if (u != v)
        return false;
    *result = (u - 1.0) * 0x1p-1022; /* exact */
    return true;
}

/* RN(e^-V) from exp_neg_fast's approximation, when its rounding test
 * decides (returns true and sets *result); -1076 <= e <= -2.  hi + lo lies
 * in [0.9993, 2), |lo| < 2^-20.7, and kExpNegErr covers the fast path's
 * 2^-70.82 absolute and 2^-52 |lo| (derivation at exp_neg_fast). */
[[gnu::always_inline]] inline bool exp_neg_round(const ExpNeg &f, double *result)
{
    return round_scaled_abs(f.hi, f.lo, f.k >> 9, kExpNegErr, result);
}

/* Accurate path: RN(e^-V) for V given as V_fixed (one integer limb, three
 * fraction limbs: V 2^192) with |V_fixed - V| < 3 2^-192 and 0 <= V <
 * 746 (for V < 1/2, K = 1 or 0); v_approx is V within 2^-40 relative.  *inconclusive is set when the
 * rounding test below fails (the rounded value is returned anyway).
 *  - K = floor(V/ln 2) + 1 and R = K ln 2 - V in [0, ln 2): K ln 2 with ln 2
 *    to 256 bits truncated to 192 fraction bits (mul_ln2, < 2^-192), at most
 *    two adjustments by ln 2 truncated to 192 bits (< 2^-192 each): the
 *    error on r' = R is below 6 2^-192 = 2^-189.42.
 *  - f = e^r' - 1 = r' + r'^2 g(r') as in vrq_exp's accurate path (Horner to
 *    the term n = 42, r' < 0.7): within 2^-189 of the value at R, tail below
 *    2^-197; R's error moves 1 + f by less than 2 2^-189.42 = 2^-188.42.  In
 *    all 1 + f in [1, 2] is within 2^-187.6 of e^r': relative error below
 *    2^-187.6 (21.2 units of 2^-192).
 *  - e^-V = 2^-K (1 + f), rounded once by round_to_double (subnormals too);
 *    the rounding test: M -+ kAccErrUnits round alike. */
/* The same e^-V before its rounding: e^-V ~ M 2^e with M a 256-bit integer
 * (M >= 2^192, relative error below 2^-187.6, kAccErrUnits covering it);
 * for callers that multiply it by another fixed-point factor first. */
inline int exp_neg_fixed(const std::uint64_t *V, double v_approx, std::uint64_t M[4])
{
    using namespace vrq_fixed;
    const u64 ln2[4] = {0, kLn2_256[0], kLn2_256[1], kLn2_256[2]};
    u64 kk = static_cast<u64>(v_approx * 0x1.71547652b82fep+0) + 1;
    u64 KL[4], R[4];
    mul_ln2(kk, KL);
    while (sub_n<4>(R, KL, V)) { /* K ln 2 < V: K too small */
        ++kk;
        mul_ln2(kk, KL);
    }
    while (cmp_n<4>(R, ln2) >= 0) {
        --kk;
        sub_n<4>(R, R, ln2);
    }
    const u64 r[3] = {R[1], R[2], R[3]}; /* 0 <= R < ln 2: R[0] = 0 */

    exp_series_fixed(r, M);
    return -static_cast<int>(kk) - 192;
}

inline double exp_neg_accurate(const std::uint64_t *V, double v_approx, bool *inconclusive)
{
    using namespace vrq_fixed;
    u64 M[4];
    const int e = exp_neg_fixed(V, v_approx, M);
    const u64 err[4] = {0, 0, 0, exp_neg_detail::kAccErrUnits};
    u64 Mlo[4], Mhi[4];
    sub_n<4>(Mlo, M, err);
    add_n<4>(Mhi, M, err);
    const double result = round_to_double(M, e);
    *inconclusive = round_to_double(Mlo, e) != round_to_double(Mhi, e);
    return result;
}

} // namespace vrq::rounded

#endif
