/* The ln Phi evaluation of vrq_norm_log_cdf (internal), for routines that
 * decide roundings of ln Phi at arguments beyond one double (a quantile
 * from ln p, a location/scale form).  Derivations here and in
 * rounded/norm_log_cdf.cpp; rounded/erfc_core.h supplies the erfc core.
 *
 *  - log_cdf_fast<A, kFirst>(x0, x1): ln Phi(x0 + x1) with its error bound
 *    (absolute, or relative for the upper tail's tiny values); the pieces
 *    lower_approx (x <= 0, |x| < 38, from z), upper_approx (x > 0, from z),
 *    far_approx (x <= -38) are what the scalar routine uses.
 *  - log_cdf_accurate_parts(parts, n, &inconclusive): RN(ln Phi(x)) for x =
 *    parts[0] + ... + parts[n-1] (|parts[k+1]| <= ulp(parts[k])/2, n <= 4,
 *    parts[0] >= -2^511), from the fixed-point accurate path: relative
 *    error 2^-150 or better; *inconclusive when its own rounding test
 *    fails (the rounded value is returned anyway).  Where x^2/2 is itself a
 *    midpoint and |x| > 2^100 (only for x a double, whose exact rule
 *    vrq_norm_log_cdf applies) the test fails by design.
 *  - log_cdf_accurate_value: the same path's value before its rounding
 *    (-m 2^e within err 2^e); log_cdf_sign_parts<A>(parts, n, L, rel, ...):
 *    sign(ln Phi(x) - L) for an argument in parts known to a relative rel,
 *    from the fast levels and their bounds, else that value (a quantile
 *    from ln p at a location and scale, rounded/pnorm.cpp). */
#ifndef VRQWUERF_ROUNDED_LOG_CDF_CORE_H
#define VRQWUERF_ROUNDED_LOG_CDF_CORE_H

#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "rounded/erfc_core.h"
#include "platform/log_fast_consts.h"
#include "platform/log_steps.h"
#include "platform/log_tables.h"

#include <cstdint>

namespace vrq::rounded::log_cdf_core {

using namespace vrq::rounded::erfc_core;
using vrq::rounded::from_bits;
using vrq::rounded::pow2;
using vrq::rounded::to_bits;

/* |x| from which the far tail's asymptotic form serves (x < 0), and from
 * which the exact rule does. */
inline constexpr double kFarFrom = 38.0;
inline constexpr double kRuleFrom = 0x1p58;

/* ln S(w) = sum c_k w^k, c_1..c_8 (exact rationals -1, 5/2, -37/3, 353/4,
 * -4081/5, 55205/6, -854197/7, 14876033/8 rounded to doubles); with w <=
 * 1/1444 the next term is below 2^-69.5. */
inline constexpr double kLnS[8] = {-1.0, 2.5, -0x1.8aaaaaaaaaaabp+3, 88.25, -816.2, 0x1.1f86aaaaaaaabp+13,
                            -0x1.dca2124924925p+16, 1859504.125};

/* ---- ln of a positive normal double, vrq_log's fast path
 * (platform/log_steps.h, where its bound is derived): ln g = h + l within
 * kErrAbsOne = 2^-69.75 absolute for every positive normal g (the bounds
 * there: 2^-69.91 and 2^-69.75 absolute, 2^-69.48 |h| relative where g is
 * within 2^-9 of 1, |h| < 2^-8.9 there; all with vrq_log's own test
 * margin).  |l| < 2^-18. */
struct LogHL {
    double h, l;
};

[[gnu::always_inline]] inline LogHL log_fast(double g)
{
    const vrq_log_steps::Reduced R = vrq_log_steps::log_reduce(to_bits(g), 0);
    LogHL r;
    double err; /* the path's own bound; the callers use kLogErr */
    vrq_log_steps::log_fast(R, r.h, r.l, err);
    (void)err;
    return r;
}

/* The error of log_fast and of the sums after it (see lower_try, upper_try). */
inline constexpr double kLogErr = 0x1.34p-70;

/* RN(hi + lo) if both ends of hi + lo -+ err round alike. */
[[gnu::always_inline]] inline bool round_dd(DD r, double err, double *out)
{
    const double u = r.hi + (r.lo - err), v = r.hi + (r.lo + err);
    if (u != v)
        return false;
    *out = u;
    return true;
}

/* ---- x <= 0, |x| < kFarFrom ----
 * ln Phi = -(s + vl) + ln G - ln 2, z = z0 + z1, G = gh + gl.
 *  - s + vl: 1 + z^2 within 2^-93.7, and Phi's argument (2^-104 relative in
 *    z) moves z^2 <= 722 by 2^-93.5: 2^-92.6.
 *  - G within eps relative (the row's bound of the whole fast path, which
 *    holds G's own error with room): ln G within eps (1 + eps).
 *  - (gh, gl) = fast_two_sum of the core's pair (exact: the first level's
 *    low part carries the polynomial's tail, below gh).
 *  - ln gh = h + l within 2^-69.75 (log_fast; gh in [0.07, 2.72]); (lh, ll)
 *    = two_sum(h, l) exact; ln(1 + gl/gh) = gl/gh within 2^-105 (and the
 *    quotient's rounding 2^-105).
 *  - (a, a') = two_sum(-s, lh), (b, b') = two_sum(a, -ln2_hi): exact; |a|,
 *    |b| < 2^10, so |a'|, |b'| <= 2^-43; |ll| <= 2^-53, |vl| <= 2^-44,
 *    |gl/gh - ln2_lo| <= 2^-51: the four additions of lo stay below 2^-41
 *    (2^-94 each); ln 2's double-double 2^-107.
 *  - r = fast_two_sum(b, lo) exact (|b| >= 0.69 > |lo|); the test's
 *    roundings of r.lo -+ err, |r.lo| <= 2^-43: 2^-96 each.
 *  Total eps (1 + 2^-50) + 2^-69.75 + 2^-90.8 < eps + kLogErr (0x1.34p-70,
 *  with room for the rounding of eps + kLogErr itself). */
/* ln Phi ~ r.hi + r.lo within err (absolute). */
struct LogApprox {
    DD r;
    double err;
};

template <class A, bool kFirst>
[[gnu::always_inline]] inline LogApprox lower_approx(double z0, double z1)
{
    using vrq::dd::two_sum;
    const DD v = one_plus_sq<A>(z0, z1);
    double eps;
    const DD g0 = g_fast<A, kFirst>(z0, z1, &eps);
    const DD g = vrq::dd::fast_two_sum(g0.hi, g0.lo); /* the first level's lo holds its tail */
    const LogHL lg0 = log_fast(g.hi);
    const DD lg = two_sum(lg0.h, lg0.l);
    const DD a = two_sum(-v.hi, lg.hi);
    const DD b = two_sum(a.hi, -vrq::dd::kLn2.hi);
    const double lo = ((a.lo + b.lo) + (lg.lo - v.lo)) + (g.lo / g.hi - vrq::dd::kLn2.lo);
    return {vrq::dd::fast_two_sum(b.hi, lo), eps + kLogErr};
}

/* ---- 0 < x < kCdfZeroFrom ----
 * Q = erfc(z)/2 = 2^E (hi + lo) within eps relative (the core's erfc_fast,
 * E = e - 1), Q < 1/2.
 *  - E <= -10 (Q < 2^-9): M = -ln(1 - Q) = Q (1 + Q/2 + Q^2/3 + ... ), cut
 *    after Q^7/8 (the rest below 2^-80/9 Q).  In units of 2^E with qd =
 *    hi 2^E: M = (hi + lo) + hi qd/2 + lo qd + hi qd^2 P3(qd) + O(2^-106),
 *    P3 = 1/3 + qd/4 + ... + qd^5/8.  hi qd/2 = a1 exactly (two_prod);
 *    a2 = hi qd^2 P3 <= 2^-19.5 hi within 2^-50 of itself: 2^-69.5 ... with
 *    Q < 2^-9 in fact 2^-71.6 hi; the sums: 2^-104.  Q's error moves M by
 *    eps M (1 + 2^-8).  For E < -1000 only (hi + lo) (the rest below
 *    2^-1000 relative).  Rounded by round_scaled (subnormals included) with
 *    eps (1 + 2^-8) + 2^-71.
 *  - E >= -9: Y = 1 - Q = (yh, dl - ql) (fast_two_sum(1, -qd), exact; the
 *    subtraction of ql = lo 2^E: 2^-106); ln Y = ln yh + yl/yh (2^-105);
 *    ln yh within 2^-69.75 (log_fast); Q's error eps Q / Y <= 2 eps qd
 *    (Y > 1/2) and the sums as in lower_try: within 2 eps qd + kLogErr. */
/* Either -2^e (hi + lo) within eps relative (series true: hi in [1, 2)),
 * or ln Phi ~ r within err absolute. */
struct UpperApprox {
    bool series;
    double hi, lo;
    int e;
    double eps;
    LogApprox a;
};

template <class A, bool kFirst>
[[gnu::always_inline]] inline UpperApprox upper_approx(double z0, double z1)
{
    using vrq::dd::two_sum;
    const Approx f = erfc_fast<A, kFirst>(z0, z1);
    const int E = f.e - 1;
    UpperApprox u{};
    if (E <= -10) {
        u.series = true;
        u.hi = f.hi;
        u.lo = f.lo;
        u.e = E;
        u.eps = f.eps * (1.0 + 0x1p-8) + 0x1p-71;
        if (E >= -1000) {
            const double qd = f.hi * pow2(E); /* exact (normal) */
            const double p3 = 1.0 / 3.0 + qd * (0.25 + qd * (0.2 + qd * (1.0 / 6.0 + qd * (1.0 / 7.0 + qd * 0.125))));
            const DD a1 = A::two_prod(f.hi, 0.5 * qd);
            const double a2 = (f.hi * (qd * qd)) * p3;
            const DD s = two_sum(f.hi, a1.hi);
            const DD m = vrq::dd::fast_two_sum(s.hi, s.lo + (f.lo + (a1.lo + (f.lo * qd + a2))));
            u.hi = m.hi;
            u.lo = m.lo;
            if (u.hi >= 2.0) { /* exact */
                u.hi *= 0.5;
                u.lo *= 0.5;
                ++u.e;
            }
        }
        return u;
    }
    u.series = false;
    const double sc = pow2(E);
    const double qd = f.hi * sc, ql = f.lo * sc; /* exact */
    const DD y = vrq::dd::fast_two_sum(1.0, -qd);
    const double yl = y.lo - ql;
    const LogHL lg0 = log_fast(y.hi);
    const DD lg = two_sum(lg0.h, lg0.l);
    u.a = {vrq::dd::fast_two_sum(lg.hi, lg.lo + yl / y.hi), 2.0 * f.eps * qd + kLogErr};
    return u;
}

/* ---- kFarFrom <= |x| < kRuleFrom, x < 0 ----
 * V = x^2/2 + D, D = ln|x| + C - ln S(w); H + L = x^2/2 exactly.
 *  - w = RN(0.5/H): 1/x^2 = 1/(2H (1 + L/H)) within 2^-52.4 relative; ln S
 *    = w P(w) by Horner from c_8 (each step shrinks the inner value by w
 *    |c_(k+1)/c_k| < 1/64): the truncation 2^-69.5, the roundings and w's
 *    error 2^-50.9 of |ln S| <= 2^-10.4: 2^-61.3.
 *  - ln|x| = h + l within 2^-69.75 (log_fast), (lh, ll) = two_sum exact;
 *    (d, d') = two_sum(lh, C_hi) exact, |d| < 41.2; dlo = ((d' + ll) +
 *    C_lo) - ln S: roundings 2^-100, 2^-100, 2^-64 (|dlo| < 2^-10.3); C's
 *    double-double 2^-109.
 *  - (b, b') = two_sum(H, d) exact; lo = b' + (L + dlo), |L| <= ulp(H)/2,
 *    so the two additions are below 2^-104 V each; r = fast_two_sum(b,
 *    lo).  The test's roundings: 2^-105 V.
 *  Total 2^-61.3 + 2^-63.9 + 2^-69.7 + 3 2^-104 V < 2^-61 + 2^-102 V. */
/* V ~ r.hi + r.lo within err: ln Phi = -V.  With kTwoParts, |x| = ax + x1a,
 * |x1a| <= 2^-53 ax, ax <= 2^511: x^2/2 = H + (L + RN(ax x1a)) within
 * 2^-104 V (the product's and the sum's roundings, x1a^2/2 omitted), ln|x|
 * = ln ax + x1a/ax within 2^-105, and w = 0.5/H off by 2^-51.4 relative
 * (2^-61.8 on ln S): within 2^-60 + 2^-101 V. */
template <class A, bool kTwoParts = false>
[[gnu::always_inline]] inline LogApprox far_approx(double ax, double x1a = 0.0)
{
    using vrq::dd::two_sum;
    DD h = A::two_prod(ax, 0.5 * ax);
    if constexpr (kTwoParts)
        h.lo += ax * x1a;
    const double w = 0.5 / h.hi;
    double p = kLnS[7];
    for (int k = 6; k >= 0; --k)
        p = A::mul_add(p, w, kLnS[k]);
    const double lns = w * p;
    const LogHL lg0 = log_fast(ax);
    DD lg = two_sum(lg0.h, lg0.l);
    if constexpr (kTwoParts)
        lg.lo += x1a / ax;
    const DD d = two_sum(lg.hi, vrq::dd::kLnSqrt2Pi.hi);
    const double dlo = ((d.lo + lg.lo) + vrq::dd::kLnSqrt2Pi.lo) - lns;
    const DD b = two_sum(h.hi, d.hi);
    const DD r = vrq::dd::fast_two_sum(b.hi, b.lo + (h.lo + dlo));
    if constexpr (kTwoParts)
        return {r, 0x1p-60 + 0x1p-101 * r.hi};
    return {r, 0x1p-61 + 0x1p-102 * r.hi};
}

/* ln Phi(x) for x = x0 + x1 (|x1| <= ulp(x0)/2, -2^511 <= x0): 2^e (hi +
 * lo) within err, relative when `relative` (the upper tail's tiny values,
 * hi in [-2, -1]), else absolute (e = 0).  The first level (kFirst) or the
 * double-double one of the erfc core; the far tail (x0 <= -38) has one.
 * z = |x|/sqrt 2 = two_prod(ax, k0) + RN(ax k1 + x1a k0): 2^-103.8
 * relative (against 2^-104 for a double x), which moves erfc by 2^-92.8
 * relative at most; err and eps carry 2^-90 for it. */
struct LogCdfFast {
    double hi, lo;
    int e;
    double err;
    bool relative;
};

template <class A, bool kFirst>
[[gnu::always_inline]] inline LogCdfFast log_cdf_fast(double x0, double x1)
{
    const double ax = x0 < 0 ? -x0 : x0;
    const double x1a = x0 < 0 ? -x1 : x1; /* |x| = ax + x1a */
    if (x0 > tb::kCdfZeroFrom)            /* x > kCdfZeroFrom: ln Phi in (-2^-1075, 0) */
        return {-0.0, 0.0, 0, 0x1p-1074, false};
    if (x0 <= -kFarFrom) {
        const LogApprox f = far_approx<A, true>(ax, x1a);
        return {-f.r.hi, -f.r.lo, 0, f.err, false};
    }
    const DD p = A::two_prod(ax, tb::kInvSqrt2[0]);
    const double z1 = p.lo + (ax * tb::kInvSqrt2[1] + x1a * tb::kInvSqrt2[0]);
    if (x0 > 0) {
        const UpperApprox u = upper_approx<A, kFirst>(p.hi, z1);
        if (u.series)
            return {-u.hi, -u.lo, u.e, u.eps + 0x1p-90, true};
        return {u.a.r.hi, u.a.r.lo, 0, u.a.err + 0x1p-90, false};
    }
    const LogApprox f = lower_approx<A, kFirst>(p.hi, z1);
    return {f.r.hi, f.r.lo, 0, f.err + 0x1p-90, false};
}

/* The accurate path's value before its rounding: ln Phi(x) = -m 2^e within
 * err 2^e (m and err 256-bit integers, most significant limb first), or
 * zero: ln Phi(x) in (-2^-1075, 0). */
struct LogCdfFixed {
    uint64_t m[4];
    uint64_t err[4];
    int e;
    bool zero;
};

inline namespace VRQ_ERFC_CORE_BUILD {

double log_cdf_accurate_parts(const double *parts, int n, bool *inconclusive);

/* The value log_cdf_accurate_parts rounds, for the same parts; also for
 * -2^513 < parts[0] < -2^511, where the far tail's form holds unchanged (D
 * vanishes against the grid) and the value exceeds the doubles. */
void log_cdf_accurate_value(const double *parts, int n, LogCdfFixed *v);

/* sign(ln Phi(x') - L) from v, where x' = x (1 + delta), |delta| <= rel,
 * is the true argument and x = parts[0] + ... (x0 = parts[0]); L < 0
 * finite.  *undecided when L lies within the bound: the sign of the
 * value's own difference then. */
int log_cdf_fixed_sign(const LogCdfFixed &v, double x0, double L, double rel, bool *undecided);

} // namespace VRQ_ERFC_CORE_BUILD

/* sign(ln Phi(x') - L) (+1 or -1) for x' = x (1 + delta), |delta| <= rel
 * <= 2^-200, x = parts[0] + ... + parts[n-1] (non-overlapping: |parts[k+1]|
 * <= ulp(parts[k])/2, n <= 4) and L < 0 finite.  *undecided is set where
 * even the accurate path's bound holds L (the sign by its value then);
 * *accurate where the fast levels did not decide.
 *  - x0 > kCdfZeroFrom: ln Phi in (-2^-1075, 0) above every negative
 *    double: +1.  x0 <= -2^513: ln Phi < -x^2/2 < -2^1025 (1 - 2^-51) <
 *    -DBL_MAX: -1.
 *  - Fast (-2^511 <= x0): log_cdf_fast's two levels at x0 + x1 (the rest
 *    below 2^-104.9 |x|), their bounds widened by x's error through d ln
 *    Phi/dx <= |x| + 1 as for vrq_pnorm: (x0^2 + |x0| + 1) 2^-104 (relative
 *    for the series form).  The difference d = RN(RN(hi - L') + lo)
 *    (hi - L' by a two-sum, exact; L' = L 2^-e for the relative form,
 *    exact; L two binades away decides at once) with its two roundings
 *    (2^-52 of |d| + |s.lo| + |lo|): |d| above err plus that decides.
 *  - Otherwise log_cdf_fixed_sign on the accurate path's value. */
template <class A>
inline int log_cdf_sign_parts(const double *parts, int n, double L, double rel, bool *undecided,
                              bool *accurate = nullptr)
{
    *undecided = false;
    if (accurate)
        *accurate = false;
    const double x0 = parts[0];
    if (x0 > tb::kCdfZeroFrom)
        return 1;
    if (x0 <= -0x1p513)
        return -1;
    if (x0 >= -0x1p511) {
        const double x1 = n > 1 ? parts[1] : 0.0;
        const double ax = x0 < 0 ? -x0 : x0;
        const double extra = (ax * ax + ax + 1.0) * 0x1p-104;
        for (int level = 0; level < 2; ++level) {
            const LogCdfFast f = level == 0 ? log_cdf_fast<A, true>(x0, x1) : log_cdf_fast<A, false>(x0, x1);
            double Ls = L, bound = f.err + extra;
            if (f.relative) { /* ln Phi = 2^e (hi + lo), hi in [-2, -1] */
                const uint64_t lb = to_bits(L) & 0x7fffffffffffffffULL;
                const int bl = static_cast<int>(lb >> 52);
                const int eL = bl != 0 ? bl - 1023 : -1011 - __builtin_clzll(lb); /* |L| in [2^eL, 2^(eL+1)) */
                if (eL >= f.e + 2)
                    return 1;
                if (eL <= f.e - 2)
                    return -1;
                const int h = -f.e / 2;
                Ls = (L * pow2(h)) * pow2(-f.e - h); /* exact: scaled up */
                bound = (f.err + extra) * 2.0001;
            }
            const DD s = vrq::dd::two_sum(f.hi, -Ls);
            const double d = s.hi + (s.lo + f.lo);
            const double ad = d < 0 ? -d : d;
            const double b = bound + ((s.lo < 0 ? -s.lo : s.lo) + (f.lo < 0 ? -f.lo : f.lo) + ad) * 0x1p-52;
            if (d > b)
                return 1;
            if (d < -b)
                return -1;
        }
    }
    if (accurate)
        *accurate = true;
    LogCdfFixed v;
    log_cdf_accurate_value(parts, n, &v);
    return log_cdf_fixed_sign(v, x0, L, rel, undecided);
}

} // namespace vrq::rounded::log_cdf_core

#endif
