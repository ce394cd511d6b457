/* vrq_norm_quantile_log, vrq_norm_isf_log: z with ln Phi(z) = L, and z with
 * ln(1 - Phi(z)) = L (= -vrq_norm_quantile_log(L)), correctly rounded to
 * nearest (ties to even) for every double L.
 *
 * Notation.  Q(t) = 1 - Phi(t) = erfc(t/sqrt 2)/2, lnQ(t) = ln Q(t), and
 * for t >= 0 the Mills ratio R(t) = Q/phi = sqrt(pi/2) erfcx(t/sqrt 2).
 * Below the median (L < -ln 2) the result is z = -t with lnQ(t) = L; above
 * it z = t with lnQ(t) = lam = ln(1 - e^L) (Phi(z) = e^L, Q = 1 - e^L).
 * So one function, lnQ on t >= 0, serves both sides; near the median
 * (|L + ln 2| <= 2^-10) the routine solves G(z) = ln(2 Phi(z)) = L + ln 2
 * instead, so that the result keeps its relative accuracy as z -> 0.
 *
 * Method (Ziv).
 *  - Start t0 within 2^-28 relative: the design of nd_quantile_log
 *    (normal/quantile_fit.h's rational fits on c = sqrt(-2 lam) - sqrt(2 ln
 *    2) for lam >= -160, the three-pass asymptotic equation below, the
 *    closed form t = s - (ln s + ln sqrt(2 pi))/s, s = sqrt(-2L), below
 *    L = -2^64, and the reverted series w (1 + b2 w + b3 w^2), w = d/c1,
 *    near the median); every log in it is ln_dd's high part.
 *  - One step on lnQ(t) = lam from the residual r = lnQ(t0) - lam formed
 *    in double-double:
 *      lnQ(t) = -(1 + y^2) + ln G(y) - ln 2, y = t/sqrt 2 (t < 38), with
 *      1 + y^2 and G(y) = e^(1 + y^2) erfc(y) from the erfc core
 *      (one_plus_sq, g_fast: G within the row's eps; first its first level,
 *      at most 2^-56.53, and where the test fails its double-double level,
 *      at most 2^-68.71, which below t0 = 1 runs at once), ln G by ln_dd
 *      (vrq_log's second step on a double-double: 2^-78.5 absolute);
 *      lnQ(t) = -t^2/2 - ln t - ln sqrt(2 pi) + ln S(1/t^2), S the
 *      asymptotic series of t erfcx(t/sqrt 2) sqrt(pi/2) (t >= 38), with
 *      -t^2/2 - lam in double-double (scaled by 2^-600 above t = 2^500).
 *    Step (finish): d1 = r R(t0) (lnQ' = -1/R); where |d1| <= 2^-45 t0
 *    Newton alone, else the Chebyshev step d2 = d1 - (k - t0) d1^2/2 with
 *    k = 1/R (lnQ''/lnQ' = k - t); the remainders and the bound of
 *    t0 + d2 are derived at finish.  |d1| <= 2^-28 t0 is checked;
 *    otherwise the step is repeated from t0 + d2 (never seen).
 *  - Below L = -2^64 the closed form has its own bound (2^-102 relative,
 *    derived at far_start) and its own rounding test first.
 *  - Rounding test: RN(t0 + (d2 - err)) == RN(t0 + (d2 + err)).
 *  - Otherwise the two candidates (or, if they are not neighbours, a walk
 *    from the nearer one) are decided by the sign of lnQ(m) - lam at the
 *    midpoint m between neighbours, m = mh + ml exactly (ml = ulp/2), by
 *    decide_lower / decide_upper: comparisons in fixed point with proven
 *    bounds (below), exact for t >= 2^58.  Where even that cannot decide
 *    (never seen), the sign of the computed difference is taken and a test
 *    build counts it.
 *
 * Midpoint decisions (lnQ(m) - lam > 0 means the root lies beyond m for
 * the lower side, before it for the upper side):
 *  - lower, m < 38: lnQ(m) - L = W + ln(F(y)/2), F = erfcx, y = m/sqrt 2
 *    (eleven exact parts, relative 2^-210), W = -L - y^2 in 64.320 fixed
 *    point.  F(y)/2 <= 1/2, and F(y)/2 >= 1/(2 sqrt(pi) (y + 1)), so
 *    W < ln 2 decides "below" and W > 48 decides "above" for every
 *    m < 2^58.  Otherwise compare F/2 (erfc_scaled_fixed, 2^-252) with
 *    e^-W (exp_neg_fixed, 2^-187.6 with W's truncation to 192 bits): the
 *    difference decides where it exceeds 2^-186 (both are at most 1/2).
 *  - lower, 38 <= m < 2^58: W = -L - m^2/2 exactly as a grow-expansion of
 *    five doubles (Shewchuk), then F/2 = S(u)/(sqrt(2 pi) m), u = 1/m^2
 *    (a bit-by-bit quotient: 2^-320 absolute), S = sum (-1)^k (2k-1)!! u^k
 *    in fixed point until a term falls below 2^-262 (the remainder of
 *    erfc's asymptotic series is below its first omitted term; 50 terms at
 *    m = 38); compare S with sqrt(2 pi) m e^-W (sqrt(2 pi) to 320 bits):
 *    decided where the difference exceeds 2^-185.
 *  - lower, m >= 2^58: m = N 2^k, N odd below 2^54, k >= 5, so m^2/2 and L
 *    are multiples of 2^(2k-1) >= 512 and A = -L - m^2/2 is 0 or at least
 *    512 in magnitude, while delta = -ln(F/2) lies in (40, 357) for every
 *    such m (F(y) ~ 1/(sqrt(pi) y), m <= 2^1024).  lnQ(m) - L = A - delta
 *    has the sign of A when A > 0 and is negative otherwise: an exact
 *    integer comparison of N^2 2^(2k-1) with |L|.  In particular no result
 *    there is a midpoint, and none below either (A - delta = 0 would need
 *    ln F(y) = A' rational).
 *  - upper: Phi(m) > e^L iff erfc(y)/2 < 1 - e^L = -L S1(L), S1 = sum
 *    L^k/(k+1)! (fixed point, 46 terms for |L| < 0.7); erfc(y) = Qe 2^e by
 *    erfc_fixed (2^-184.5), divided by the significand of -L: decided where
 *    rho = erfc(y)/(2(-L)) and S1 differ by more than 2^-182.  L <= -0.7
 *    (e^L < 1/2 < Phi(m)) decides "above" at once.
 *
 * Edges: L = -inf gives -inf, L = +-0 gives +inf, L > 0 and NaN give NaN
 * (quiet; no invalid flag for a quiet NaN).  vrq_norm_isf_log(L) is the
 * negated value: +inf at L = 0, -inf at L = -inf, -0 nowhere (the median
 * is never hit: ln 2 is irrational, so |L + ln 2| >= 2^-56 and |z| >
 * 5e-17).
 *
 * Accuracy: correctly rounded; measured against MPFR by tests/rounded
 * (rounded_quantile_log_test: 10,757 probes, 8,193 doubles around the
 * median, 20,000 random arguments, 14,400 midpoint decisions alone;
 * rounded_quantile_log_sweep_test: 10^6 arguments; each through the entry
 * and both instances, the isf too): 0 misrounded, 0 inconclusive
 * decisions; the double-double level's test fails on 1.1e-4 of the sweep's
 * calls.
 *
 * References: A. Ziv, ACM TOMS 17 (1991) 410-423; J. R. Shewchuk, Discrete
 * Comput. Geom. 18 (1997) 305-363 (expansions); Abramowitz and Stegun
 * 7.1.23-7.1.24 (erfc's asymptotic series and its remainder). */
#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "normal/quantile_fit.h"
#include "normal/quantile_log_coeffs.h"
#include "platform/explog_fixed.h"
#include "platform/log_steps.h"
#include "rounded/erfc_core.h"
#include "rounded/erfc_table.h"
#include "rounded/erf_table.h"
#include "rounded/exp_neg.h"
#include <vrqwuerf/rounded.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
extern "C" {
unsigned long long vrq_test_qlog_fast1_fails = 0;
unsigned long long vrq_test_qlog_fast_fails = 0;
unsigned long long vrq_test_qlog_decisions = 0;
unsigned long long vrq_test_qlog_inconclusive = 0;
unsigned long long vrq_test_qlog_restarts = 0;
}
#define VRQ_QLOG_COUNT(c) (++vrq_test_qlog_##c)
#else
#define VRQ_QLOG_COUNT(c) ((void)0)
#endif

namespace {

using vrq::dd::DD;
using std::uint64_t;
using u128 = unsigned __int128;
namespace ec = vrq::rounded::erfc_core;
namespace tb = vrq::rounded::erfc_table;
using vrq::rounded::from_bits;
using vrq::rounded::pow2;
using vrq::rounded::to_bits;

constexpr double kLn2Rn = vrq::dd::kLn2.hi; /* RN(ln 2) */
constexpr double kLn2Third = 0x1.7b57a079a1934p-111; /* ln 2 - kLn2.hi - kLn2.lo, nearest (mpmath) */
constexpr double kMedianBand = 0x1p-10;   /* |L + ln 2| at or below: the series step on G */
constexpr double kFarFrom = 38.0;         /* t0 at or above: the asymptotic residual */
constexpr double kExactFrom = 0x1p58;     /* midpoints at or above: the exact rule */
constexpr double kStepBound = 0x1p-28;    /* |d1| at most this times t0 */
constexpr double kSqrtPiOver2OverE = 0x1.d822578f47007p-2; /* sqrt(pi/2)/e */
constexpr DD kSixth = {0x1.5555555555555p-3, 0x1.5555555555555p-57};
/* sqrt(2 pi) in 64.320 fixed point, truncated (mpmath, 800 bits) */
constexpr uint64_t kSqrt2Pi320[6] = {0x0000000000000002ULL, 0x81b263fec4e0b2caULL, 0xf9483f5ce459dc5fULL,
                                     0x19f3ea6416000b50ULL, 0xdc2f412ddeeb948bULL, 0x5068337b65698726ULL};

/* ---- ln of a double-double ----
 * ln(xh + xl) for xh > 0 finite, |xl| <= 2^-52 xh: vrq_log's second step
 * (log_second_core in platform/log_steps.h, derived in platform/vrq_log.cpp)
 * at xh, plus xl/xh (the omitted -(xl/xh)^2/2 is below 2^-105 and the
 * division's rounding below 2^-105).  Its bound, from vrq_log's
 * derivation: 2^-78.57 + 2^-105 |h| absolute, or 2^-69.55 |h| where xh is
 * within 2^-9 of 1 (relative there); *err gets it plus 2^-104. */
struct LnDD {
    double h, l, err;
};

[[gnu::always_inline]] inline LnDD ln_dd(double xh, double xl)
{
    std::int64_t eadj = 0;
    double sx = xh;
    if (sx < 0x1p-1000) { /* subnormal or tiny: scaled, exactly */
        sx *= 0x1p200;
        eadj = -200;
    }
    const vrq_log_steps::Reduced R = vrq_log_steps::log_reduce(to_bits(sx), eadj);
    double h, l;
    vrq_log_steps::log_second_core(R, h, l);
    l = l + xl / xh;
    const double ah = __builtin_fabs(h);
    const bool near_one = R.e == 0 && vrq_log_steps::c_is_one(R.i);
    const double err =
        (near_one ? ah * 0x1.6p-70 : vrq_log_steps::kErrSecond + ah * vrq_log_steps::kErrSecondRel) + ah * 0x1p-104;
    return {h, l, err};
}

/* ---- starting values (nd_quantile_log's design) ---- */

/* t > 0 with the asymptotic equation of lnQ(t) = l, l < -160: three
 * fixed-point passes (nd_quantile_log's asymptotic_start). */
inline double asymptotic_start(double l, double *lnt)
{
    using namespace vrq::qlog;
    const double u = 2.0 * (-l - vrq::dd::kLnSqrt2Pi.hi);
    const double lu = ln_dd(u, 0.0).h;
    const double iu = 1.0 / u;
    const double x = lu * iu;
    const double v0 = u - lu;
    const double lv0 = lu - x * ((1.0 + 0.5 * x) + (x * x) * (kThird + 0.25 * x));
    const double iv0 = iu * (1.0 + x * (1.0 + x));
    const double v1 = (u - lv0) - 2.0 * iv0;
    const double dv = (v1 - v0) * iv0;
    const double v2 = ((u - (lv0 + dv)) - (2.0 * iv0) * (1.0 - dv)) + 5.0 * (iv0 * iv0);
    /* ln t0 = (ln u + ln(v2/u))/2 with |ln(v2/u)| < 1.1 ln(u)/u: within
     * 2^-45 for u >= 2^52 (where far_step takes it) */
    *lnt = 0.5 * lu;
    return __builtin_sqrt(v2);
}

/* t with lnQ(t) = l for -2^64 <= l <= -0.69 (within 1.8e-9 relative). */
inline double tail_start(double l, double *lnt)
{
    using namespace vrq::qlog;
    if (l < kFitDownTo)
        return asymptotic_start(l, lnt);
    const double c = __builtin_sqrt(-2.0 * l) - vrq::qfit::kC0;
    return (l > kLnFitBoundary) ? vrq::qfit::central_estrin(c) : vrq::qfit::tail_estrin(c);
}

/* L < -2^64: t = s - (ln s + ln sqrt(2 pi))/s, s = sqrt(-2L), at the
 * scale 2^-64 (nd_quantile_log's far_tail), as sh + d (sh = RN(s 2^-64)).
 * Its error, relative to t (s >= 2^32):
 *  - the neglected terms of t = s - (ln s + C)/s + O((ln s + C)^2/s^3)
 *    (from t^2 = s^2 - 2 ln t - 2C + 2 ln S and ln t = ln s - (ln s +
 *    C)/s^2 + ...): below 2^-111;
 *  - sl = ((a - sh^2) - its low part)/(2 sh): a - sq.hi exact (Sterbenz),
 *    two roundings, |sl| <= 2^-53 sh: 2^-105;
 *  - w = ln s + C + 64 ln 2 (w >= 22): the constants' and the sum's
 *    roundings, ln_dd's high part (2^-53 |h| + 2^-78) and ln(sh/s)
 *    (2^-53): 2^-50.9 of w; w 2^-128/sh with its rounding, |w/s^2| <=
 *    2^-55.5: 2^-105.9;
 *  - sl - c: 2^-53 of at most 2^-53: 2^-106.
 * In all below 2^-103 relative: *err = 2^-102 sh covers it.  *lnt gets
 * ln t0 for far_step: ln s + ln(t/s), |ln(t/s)| < 2^-43.5, the sum's
 * rounding 2^-44.5. */
inline double far_start(double L, double *d, double *err, double *lnt)
{
    using namespace vrq::qlog;
    const double a = -L * kFarScaleDown;
    const double sh = __builtin_sqrt(a);
    const DD sq = vrq::dd::two_prod(sh, sh); /* exact: the same pair in both instances */
    const double sl = ((a - sq.hi) - sq.lo) / (2.0 * sh);
    const double lsh = ln_dd(sh, 0.0).h;
    const double w = kFarLogShift + lsh;
    *d = sl - (w * kFarInvScale) / sh;
    *err = 0x1p-102 * sh;
    *lnt = lsh + kFarLogScale * kLn2Rn;
    return sh;
}

/* -expm1(L) = 1 - e^L for -ln 2 <= L < 0 as a double-double, *rel its
 * relative error bound.
 *  - L < -2^-5: e^(L - ln 2) = e^-(s + vl), (s, vl) = two_sum(ln2.hi, -L)
 *    + ln2.lo (s >= 1/2: exp_neg_fast's range), 2^e (hi + lo) within
 *    2^e kExpNegErr; e^L = 2^(e+1) (hi + lo) < 1, 1 - 2^(e+1) hi exact
 *    (Sterbenz), so q within 2^-70.41 absolute, q >= 0.03.
 *  - 2^-40 <= |L| <= 2^-5: -(L + L^2/2 + L^3/6 + L^4 U(L)), U the series
 *    1/24 + L/120 + ... + L^5/10! (truncation below 2^-70 |L|); L^2 exact,
 *    L^3/6 in double-double (2^-103), the sums by double-double additions
 *    (2^-104 of |L|), L^4 U in double (2^-51 L^4/24 < 2^-70.6 |L|).
 *  - |L| < 2^-40: -(L + L^2/2), off by L^2/6 < 2^-82 |L| (L^2 may
 *    underflow: then off by less than 2^-1074 absolute, 2^-537 relative). */
inline DD minus_expm1(double L, double *rel)
{
    using vrq::dd::add;
    using vrq::dd::fast_two_sum;
    using vrq::dd::two_prod;
    using vrq::dd::two_sum;
    if (L < -0x1p-5) {
        const DD s = two_sum(kLn2Rn, -L);
        const vrq::rounded::ExpNeg x = vrq::rounded::exp_neg_fast(s.hi, s.lo + vrq::dd::kLn2.lo);
        const double sc = pow2((x.k >> 9) + 1);
        const double h = 1.0 - x.hi * sc; /* exact */
        const DD q = fast_two_sum(h, -(x.lo * sc));
        *rel = 0x1.8p-71 / q.hi;
        return q;
    }
    if (L < -0x1p-40) {
        const DD l2 = two_prod(L, L);
        const DD h2 = {0.5 * l2.hi, 0.5 * l2.lo};
        const DD l3p = two_prod(l2.hi, L);
        const DD l3 = fast_two_sum(l3p.hi, l3p.lo + l2.lo * L);
        const DD c3 = vrq::dd::mul(l3, kSixth);
        const double U = (1.0 / 24.0) + L * ((1.0 / 120.0) + L * ((1.0 / 720.0) + L * ((1.0 / 5040.0) + L * ((1.0 / 40320.0) + L * ((1.0 / 362880.0) + L * (1.0 / 3628800.0))))));
        const double r4 = (l2.hi * l2.hi) * U;
        const DD s = add(add(add(DD{L, 0.0}, h2), c3), r4);
        *rel = 0x1p-70;
        return {-s.hi, -s.lo};
    }
    const DD s = fast_two_sum(L, 0.5 * (L * L));
    *rel = 0x1p-82;
    return {-s.hi, -s.lo};
}

/* ---- the fast step ---- */

/* t0 + d within err of the root (t0 >= 0). */
struct Step {
    double t0, d, err;
    bool ok; /* |d1| within the step's bound */
};

/* t0 + d2 from the Newton correction d1, its error bound er_R (the
 * residual's bound times the slope) and, where needed, the curvature
 * a = lnQ''/lnQ' = k - t (|a| < 0.81 on every form, the median's
 * -(z + G') included).  The remainder of the Chebyshev step is below
 * (a^2/2 - b/6) |d1|^3 + O(d1^4) <= 2 |d1|^3, and for t >= 2 (where the
 * Mills ratio's bounds (1/t)(1 - 1/t^2) < R < (1/t)(1 - 1/t^2 + 3/t^4)
 * give a in (1/t - 3/t^3, 1/t), |b| < 3/t^2) below 2 |d1|^3/t^2; with
 * |d1| <= 2^-28 t0 both are below 2^-53 |d1|.
 *  - |d1| <= 2^-45 t0 (the usual case: the fits are within 2^-50): the
 *    Newton step alone, d2 = d1, its remainder below |a|/2 d1^2 + 2^-53
 *    |d1|, with |a| <= a_bound: 2R on the tails (a < 1/t < 2R for t >= 1
 *    by R > t/(t^2 + 1); a < 0.81 < 1.24 R for t <= 1), 0.81 at the median.
 *  - otherwise d2 = d1 - (a/2) d1^2 (a within 2^-50 relative).
 * Plus 2^-50 |d1| for the slope's error and 2^-51 |d2| for the roundings. */
template <class KT>
[[gnu::always_inline]] inline Step finish(double t0, double d1, double er_R, double a_bound, KT k_t)
{
    const double ad1 = __builtin_fabs(d1);
    if (ad1 <= 0x1p-45 * t0) [[likely]]
        return {t0, d1, (er_R * 1.001 + 0x1.9p-50 * ad1) + (0.51 * a_bound) * (ad1 * ad1), true};
    const double d2 = d1 - (0.5 * k_t()) * (d1 * d1);
    return {t0, d2, (er_R * 1.001 + 0x1.2p-50 * ad1) + 0x1p-51 * __builtin_fabs(d2), ad1 <= kStepBound * t0};
}

/* lnQ(t0) - lam (the erfc core's form, t0 < 38) and the slope R(t0), with
 * G from the core's first level (kFirst: eps at most 2^-56.53) or its
 * double-double level (2^-68.71). */
template <class A, bool kFirst>
[[gnu::always_inline]] inline Step g_step(double t0, DD lam, double lam_err)
{
    using vrq::dd::two_sum;
    const DD y = A::two_prod(t0, tb::kInvSqrt2[0]);
    const double y1 = y.lo + t0 * tb::kInvSqrt2[1]; /* y0 + y1 within 2^-104 relative */
    const DD v = ec::one_plus_sq<A>(y.hi, y1);      /* within 2^-93.7 */
    double eps;
    const DD g0 = ec::g_fast<A, kFirst>(y.hi, y1, &eps);
    /* the first level's low part carries a_1 t's low terms (up to 2^-9 of
     * the value): renormalised, exactly (|lo| < hi) */
    const DD g = kFirst ? vrq::dd::fast_two_sum(g0.hi, g0.lo) : g0;
    const LnDD lg = ln_dd(g.hi, g.lo);
    const DD a = two_sum(-v.hi, -lam.hi);
    const DD b = two_sum(lg.h, -kLn2Rn);
    const DD s = two_sum(a.hi, b.hi);
    const double lo = ((a.lo + b.lo) + (((lg.l - v.lo) - lam.lo) - vrq::dd::kLn2.lo)) + s.lo;
    const double r = s.hi + lo;
    /* r's bound: G (1.01 eps), ln G, 1 + y^2, y's 2^-104 (slope k <= t + 1/t
     * times t), the low sums (2^-98 for |a.lo|, |b.lo| <= 2^-51), lam */
    const double er = ((1.01 * eps + lg.err) + (0x1.2p-94 + 0x1p-98)) + (0x1p-104 * (t0 * t0 + 2.0) + lam_err);
    const double R = g.hi * kSqrtPiOver2OverE;
    return finish(t0, r * R, er * R, 2.0 * R, [R, t0] { return 1.0 / R - t0; });
}

/* The asymptotic form (t0 >= 38): lnQ(t) = -t^2/2 - ln t - ln sqrt(2 pi) +
 * ln S(u), u = 1/t^2, S = 1 - u + 3u^2 - ... (nine terms: the first omitted
 * one is below 2^-75 at t = 38).
 *  - -t^2/2 - lam: two_prod (exact; at the scale 2^-300 for t > 2^500,
 *    lam at 2^-600, both exact), two_sum of the high parts (exact), the low
 *    parts in double: 2^-105 t^2.
 *  - ln t by ln_dd, ln sqrt(2 pi) as a double-double (2^-106).
 *  - ln S = log1p(x), x = S - 1 by Horner (|x| < 6.93e-4, 2^-50 |x|, u's
 *    own rounding 2^-52 u), log1p through x^5 (x^6/6 < 2^-65).
 *  r's bound: 2^-104 t^2 + ln_dd's + 2^-49 u + 2^-64.  Slope R = S/t. */
template <class A>
[[gnu::always_inline]] inline Step far_step(double t0, DD lam, double lam_err, double lnt_hint)
{
    using vrq::dd::two_sum;
    double ts = t0, ls = lam.hi, ll = lam.lo, sc = 1.0;
    if (t0 > 0x1p500) {
        ts = t0 * 0x1p-300;
        ls = lam.hi * 0x1p-600;
        ll = lam.lo * 0x1p-600;
        sc = 0x1p600;
    }
    const DD p = A::two_prod(ts, ts);
    const DD a0 = two_sum(-0.5 * p.hi, -ls);
    const double a_hi = a0.hi * sc;
    const double a_lo = (a0.lo - 0.5 * p.lo - ll) * sc;
    /* t0 >= 2^26: ln S >= -u >= -2^-52 is dropped (within the 2^-52 term of
     * the bound) and ln t may come from the start (within 2^-42) */
    const bool huge = t0 >= 0x1p26;
    const LnDD lt = huge && lnt_hint > 0 ? LnDD{lnt_hint, 0.0, 0x1p-42} : ln_dd(t0, 0.0);
    double x = 0.0, lnS = 0.0;
    if (!huge) {
        const double u = 1.0 / (t0 * t0);
        x = u * (-1.0 + u * (3.0 + u * (-15.0 + u * (105.0 + u * (-945.0 + u * (10395.0 + u * (-135135.0 + u * (2027025.0 - u * 34459425.0))))))));
        lnS = x * (1.0 + x * (-0.5 + x * ((1.0 / 3.0) + x * (-0.25 + x * 0.2))));
    }
    const DD b = two_sum(a_hi, -lt.h);
    const DD c = two_sum(b.hi, -vrq::dd::kLnSqrt2Pi.hi);
    const double lo = ((((c.lo + b.lo) + a_lo) - lt.l) - vrq::dd::kLnSqrt2Pi.lo) + lnS;
    const double r = c.hi + lo;
    const double er = ((0x1p-104 * t0) * t0 + lt.err) + ((0x1.1p-59 + 0x1p-52 * (huge ? 1.0 : 0.0)) + lam_err);
    const double R = (1.0 + x) / t0;
    return finish(t0, r * R, er * R, 2.0 * R, [x, t0] { return -(t0 * x) / (1.0 + x); });
}

template <class A, bool kFirst>
[[gnu::always_inline]] inline Step tail_step(double t0, DD lam, double lam_err, double lnt_hint)
{
    return t0 < kFarFrom ? g_step<A, kFirst>(t0, lam, lam_err) : far_step<A>(t0, lam, lam_err, lnt_hint);
}

/* Near the median, z0 within 2.2e-10 relative, |z0| < 2^-9.6: G(z) =
 * ln(2 Phi(z)) = c1 z + c2 z^2 + z^3 p(z), p = c3 + ... + c10 z^7 (the
 * terms from z^11 below 2^-96 |z|), c1 z and c2 z^2 exact products,
 * c1 z - d.hi exact (Sterbenz: c1 z and d within a factor 2), the low
 * parts added in double: r = G(z0) - d within 2^-102 |d| + 2^-51 |z^3 p|
 * (< 2^-75 |z|).  G' = c1 + 2 c2 z + ... (through z^6: 2^-56 relative),
 * G''/G' = -(z + G'); the remainder as for lnQ (|a^2/2 - b/6| < 1.2). */
inline Step median_step(double z0, DD d)
{
    using namespace vrq::qlog;
    const double *c = kG;
    const DD z2 = vrq::dd::two_prod(z0, z0);
    const double p = c[0] + z0 * (c[1] + z0 * (c[2] + z0 * (c[3] + z0 * (c[4] + z0 * (c[5] + z0 * (c[6] + z0 * c[7]))))));
    const DD a = vrq::dd::two_prod(kG1.hi, z0);
    const DD b = vrq::dd::two_prod(kG2.hi, z2.hi);
    const DD s = vrq::dd::two_sum(a.hi - d.hi, b.hi);
    const double lo = ((((a.lo + kG1.lo * z0) + (b.lo + kG2.hi * z2.lo)) + kG2.lo * z2.hi) - d.lo) + s.lo;
    const double r = s.hi + ((z2.hi * z0) * p + lo);
    const double az = __builtin_fabs(z0);
    const double er = 0x1p-102 * __builtin_fabs(d.hi) + 0x1p-75 * az;
    const double slope = kG1.hi + z0 * (2.0 * kG2.hi + z0 * (3.0 * c[0] + z0 * (4.0 * c[1] + z0 * (5.0 * c[2] + z0 * 6.0 * c[3]))));
    /* er / slope with slope >= 0.79; in |z|: the step in t = |z| is the same */
    const Step st = finish(az, -r / slope, er * 1.27, 0.81, [z0, slope] { return -(z0 + slope); });
    return {z0, st.d, st.err, st.ok};
}

/* ---- midpoint decisions (integer arithmetic: the same for both instances) ---- */

using Fx = ec::Fx;
constexpr int kL = ec::kL;

inline void fx_zero(uint64_t *a)
{
    for (int k = 0; k < kL; ++k)
        a[k] = 0;
}
inline void fx_copy(uint64_t *d, const uint64_t *s)
{
    for (int k = 0; k < kL; ++k)
        d[k] = s[k];
}

/* out = floor(src 2^sh) in 64.320 fixed point, src an n-limb integer (most
 * significant first); the value must be below 2^63. */
inline void fx_from_int(const uint64_t *src, int n, int sh, uint64_t *out)
{
    /* bit j of out (from the least significant) is bit j - (sh + 320) of src */
    const int off = sh + 320;
    auto limb_le = [&](int i) -> uint64_t { return (i >= 0 && i < n) ? src[n - 1 - i] : 0; };
    for (int i = 0; i < kL; ++i) { /* little-endian limb i of out */
        const int lo_bit = 64 * i - off; /* src bit position of out bit 64 i */
        const int q = lo_bit >= 0 ? lo_bit / 64 : -((-lo_bit + 63) / 64);
        const int r = lo_bit - 64 * q; /* 0 .. 63 */
        const uint64_t w0 = limb_le(q), w1 = limb_le(q + 1);
        out[kL - 1 - i] = r == 0 ? w0 : ((w0 >> r) | (w1 << (64 - r)));
    }
}

/* |a| >= 2^-p (a in 64.320 fixed point, 1 <= p <= 319) */
inline bool fx_abs_at_least(const uint64_t *a, int p)
{
    Fx x;
    fx_copy(x, a);
    if (ec::fx_neg_p(x))
        ec::fx_neg(x);
    const int bit = 320 - p; /* from the least significant */
    const int limb = kL - 1 - bit / 64;
    for (int k = 0; k < limb; ++k)
        if (x[k] != 0)
            return true;
    return (x[limb] >> (bit % 64)) != 0;
}

inline double fx_to_double(const uint64_t *a)
{
    Fx x;
    fx_copy(x, a);
    const bool neg = ec::fx_neg_p(x);
    if (neg)
        ec::fx_neg(x);
    const double v = static_cast<double>(x[0]) + static_cast<double>(x[1]) * 0x1p-64 + static_cast<double>(x[2]) * 0x1p-128;
    return neg ? -v : v;
}

/* Sign of D with the bound 2^-p; 0 (and the counter) when inside it, the
 * caller then takes the sign of D itself. */
inline int fx_sign_beyond(const uint64_t *D, int p)
{
    if (fx_abs_at_least(D, p))
        return ec::fx_neg_p(D) ? -1 : 1;
    VRQ_QLOG_COUNT(inconclusive);
    return ec::fx_neg_p(D) ? -1 : 1;
}

/* e^-W in fixed point for W (64.320) in [0.69, 48]: exp_neg_fixed on W
 * truncated to 192 fraction bits. */
inline void fx_exp_neg(const uint64_t *W, uint64_t *E)
{
    const uint64_t V[4] = {W[0], W[1], W[2], W[3]};
    uint64_t M[4];
    const int eM = vrq::rounded::exp_neg_fixed(V, fx_to_double(W), M);
    fx_from_int(M, 4, eM, E);
}

/* y = m/sqrt 2 as eleven exact parts, m = mh + ml (ml = ulp(mh)/2). */
inline int y_parts(double mh, double ml, double *parts)
{
    for (std::size_t k = 0; k < 4; ++k) {
        const DD q = vrq::dd::two_prod(mh, tb::kInvSqrt2[k]);
        parts[2 * k] = q.hi;
        parts[2 * k + 1] = q.lo;
    }
    for (std::size_t k = 0; k < 3; ++k)
        parts[8 + k] = ml * tb::kInvSqrt2[k]; /* exact: ml is a power of 2 */
    return 11;
}

/* The exact rule for m >= 2^58: sign of -L - m^2/2 (+1 if positive, -1 if
 * zero or negative).  m = N 2^k with N = 2 M + 1, mh = M 2^(k+1). */
inline int exact_rule(double mh, double L)
{
    const uint64_t bm = to_bits(mh);
    const uint64_t M = (bm & 0x000fffffffffffffULL) | 0x0010000000000000ULL;
    const int k = static_cast<int>(bm >> 52) - 1075 - 1;
    const u128 N = 2 * static_cast<u128>(M) + 1;
    const u128 X = N * N; /* m^2/2 = X 2^(2k - 1) */
    const int ex = 2 * k - 1;
    const uint64_t bl = to_bits(L) & 0x7fffffffffffffffULL;
    const int bexp = static_cast<int>(bl >> 52);
    const uint64_t mL = (bl & 0x000fffffffffffffULL) | (bexp != 0 ? 0x0010000000000000ULL : 0);
    const int eL = (bexp != 0 ? bexp : 1) - 1075;
    const int nx = 128 - static_cast<int>(X >> 64 != 0 ? __builtin_clzll(static_cast<uint64_t>(X >> 64)) : 64 + __builtin_clzll(static_cast<uint64_t>(X)));
    const int ny = 64 - __builtin_clzll(mL);
    const int tx = nx + ex, ty = ny + eL; /* the values lie in [2^(t-1), 2^t) */
    if (tx != ty)
        return ty > tx ? 1 : -1;
    const u128 Y = static_cast<u128>(mL) << (nx - ny);
    return Y > X ? 1 : -1;
}

/* Sign of lnQ(m) - L for the lower side, m = mh + ml > 0 (see the header). */
[[gnu::noinline]] int decide_lower(double mh, double ml, double L)
{
    using namespace vrq_fixed;
    VRQ_QLOG_COUNT(decisions);
    if (mh >= kExactFrom)
        return exact_rule(mh, L);
    Fx W;
    fx_zero(W);
    if (mh < kFarFrom) {
        double parts[11];
        const int n = y_parts(mh, ml, parts);
        Fx F, Z, Z2;
        ec::erfc_scaled_fixed(parts, n, F, Z);
        ec::fx_mul(Z2, Z, Z);
        sub_n<kL>(W, W, Z2);
        ec::fx_add_double(W, -L);
        const double w = fx_to_double(W);
        if (w < 0.69)
            return -1;
        if (w > 48.0)
            return 1;
        Fx E, D;
        fx_exp_neg(W, E);
        ec::fx_scale(F, 1, 1, 1); /* F/2 */
        sub_n<kL>(D, F, E);
        return fx_sign_beyond(D, 186);
    }
    /* W = -L - m^2/2 by a grow-expansion of five exact terms */
    const DD p = vrq::dd::two_prod(mh, mh);
    const double terms[5] = {-L, -0.5 * p.hi, -0.5 * p.lo, -(mh * ml), -0.5 * (ml * ml)};
    double h[5];
    int nh = 0;
    for (double x : terms) {
        double q = x;
        for (int j = 0; j < nh; ++j) {
            const DD s = vrq::dd::two_sum(q, h[j]);
            h[j] = s.lo;
            q = s.hi;
        }
        h[nh++] = q;
    }
    double w = 0.0;
    for (int j = 0; j < nh; ++j)
        w += h[j];
    if (w < 0.69)
        return -1;
    if (w > 48.0)
        return 1;
    for (int j = 0; j < nh; ++j)
        ec::fx_add_double(W, h[j]); /* |h[j]| < 2^7: the expansion does not overlap */
    Fx E, T, P, S, term, U;
    fx_exp_neg(W, E);
    fx_zero(T);
    ec::fx_add_double(T, mh);
    ec::fx_add_double(T, ml);
    ec::fx_mul(P, T, E);
    ec::fx_mul(P, P, kSqrt2Pi320);
    /* u = 1/m^2 = 2^(-2k)/N^2, m = N 2^k: the quotient bit by bit */
    {
        const uint64_t bm = to_bits(mh);
        const uint64_t M = (bm & 0x000fffffffffffffULL) | 0x0010000000000000ULL;
        const int k = static_cast<int>(bm >> 52) - 1075 - 1;
        const u128 N = 2 * static_cast<u128>(M) + 1;
        const u128 Dv = N * N;
        const int s = 320 - 2 * k; /* U = floor(2^s / N^2) */
        fx_zero(U);
        u128 rem = 0;
        for (int bit = s; bit >= 0; --bit) {
            rem = (rem << 1) | (bit == s ? 1U : 0U);
            if (rem >= Dv) {
                rem -= Dv;
                if (bit < 384)
                    U[kL - 1 - bit / 64] |= static_cast<uint64_t>(1) << (bit % 64);
            }
        }
    }
    /* S = sum (-1)^k (2k-1)!! u^k until a term is below 2^-262 */
    fx_zero(S);
    S[0] = 1;
    fx_zero(term);
    term[0] = 1;
    for (uint64_t k = 1; k < 200; ++k) {
        ec::fx_mul(term, term, U);
        ec::fx_scale(term, 2 * k - 1, 0, 1);
        if (k % 2 == 1)
            sub_n<kL>(S, S, term);
        else
            add_n<kL>(S, S, term);
        if (!fx_abs_at_least(term, 262))
            break;
    }
    Fx D;
    sub_n<kL>(D, S, P); /* S > sqrt(2 pi) m e^-W iff F/2 > e^-W */
    return fx_sign_beyond(D, 185);
}

/* Sign of ln Phi(m) - L for the upper side, m = mh + ml > 0. */
[[gnu::noinline]] int decide_upper(double mh, double ml, double L)
{
    using namespace vrq_fixed;
    VRQ_QLOG_COUNT(decisions);
    if (L <= -0.7)
        return 1;
    double parts[11];
    const int n = y_parts(mh, ml, parts);
    uint64_t Qe[4];
    const int e = ec::erfc_fixed(parts, n, Qe);
    const uint64_t bl = to_bits(L) & 0x7fffffffffffffffULL;
    const int bexp = static_cast<int>(bl >> 52);
    const uint64_t mL = (bl & 0x000fffffffffffffULL) | (bexp != 0 ? 0x0010000000000000ULL : 0);
    const int eL = (bexp != 0 ? bexp : 1) - 1075;
    /* Qd = floor(Qe 2^128 / mL), rho = Qd 2^(e - 1 - eL - 128) */
    uint64_t Qd[6];
    {
        const uint64_t num[6] = {Qe[0], Qe[1], Qe[2], Qe[3], 0, 0};
        u128 rem = 0;
        for (int k = 0; k < 6; ++k) {
            const u128 cur = (rem << 64) | num[k];
            Qd[k] = static_cast<uint64_t>(cur / mL);
            rem = cur % mL;
        }
    }
    Fx rho, S1, Lf;
    fx_from_int(Qd, 6, e - 1 - eL - 128, rho);
    fx_zero(Lf);
    ec::fx_add_double(Lf, L);
    fx_zero(S1);
    S1[0] = 1;
    for (uint64_t k = 46; k >= 1; --k) {
        ec::fx_mul(S1, S1, Lf);
        ec::fx_scale(S1, 1, 0, k + 1);
        S1[0] += 1;
    }
    Fx D;
    sub_n<kL>(D, S1, rho); /* rho < S1 iff Phi(m) > e^L */
    return fx_sign_beyond(D, 182);
}

/* The root t* (lower: lnQ(t*) = L, upper: ln Phi(t*) = L) lies beyond the
 * midpoint of a and its successor b: direction +1 (t* > m) or -1. */
inline int direction(bool upper, double a, double b, double L)
{
    const double mh = a, ml = 0.5 * (b - a); /* exact */
    return upper ? -decide_upper(mh, ml, L) : decide_lower(mh, ml, L);
}

inline double next_up(double a) { return from_bits(to_bits(a) + 1); }
inline double next_down(double a) { return from_bits(to_bits(a) - 1); }

/* RN(t*) from the failed test's candidates u <= v (t* within [u, v] after
 * rounding), t > 0. */
[[gnu::noinline]] double decide(bool upper, double u, double v, double L)
{
    VRQ_QLOG_COUNT(fast_fails);
    if (v == next_up(u))
        return direction(upper, u, v, L) > 0 ? v : u;
    double c = 0.5 * (u + v);
    for (;;) {
        const double cu = next_up(c);
        if (direction(upper, c, cu, L) > 0) {
            c = cu;
            continue;
        }
        const double cd = next_down(c);
        if (direction(upper, cd, c, L) < 0) {
            c = cd;
            continue;
        }
        return c;
    }
}

/* t0 + d with the rounding test; the decision where it fails.  Returns t. */
inline double round_step(bool upper, const Step &s, double L)
{
    const double u = s.t0 + (s.d - s.err), v = s.t0 + (s.d + s.err);
    if (u == v) [[likely]]
        return u;
    return decide(upper, u, v, L);
}

template <class A>
[[gnu::always_inline]] inline double qlog_eval(double L)
{
    if (!(L < 0.0)) [[unlikely]] {
        if (L == 0.0)
            return __builtin_inf();
        return (L != L) ? L + L : __builtin_nan("");
    }
    if (L == -__builtin_inf()) [[unlikely]]
        return L;
    const bool upper = L >= -kLn2Rn; /* L > -ln 2 */
    /* L + kLn2.hi is exact near the median (Sterbenz) and within 2^-53 of
     * L + ln 2 elsewhere, so it selects the band with room */
    if (__builtin_fabs(L + kLn2Rn) <= kMedianBand) [[unlikely]] {
        using namespace vrq::qlog;
        /* d = L + ln 2 from ln 2 as three doubles: within 2^-105 |d| + 2^-163 */
        const DD d0 = vrq::dd::two_sum(L, kLn2Rn);
        const DD d1 = vrq::dd::two_sum(d0.hi, vrq::dd::kLn2.lo);
        const DD d = vrq::dd::fast_two_sum(d1.hi, (d1.lo + d0.lo) + kLn2Third);
        const double w = d.hi / kG1.hi;
        double z0 = w + w * (w * (kB2 + w * kB3));
        Step s = median_step(z0, d);
        for (int k = 0; k < 3 && !s.ok; ++k) {
            VRQ_QLOG_COUNT(restarts);
            s = median_step(z0 = s.t0 + s.d, d);
        }
        /* in t = |z| */
        const Step st = {__builtin_fabs(s.t0), upper ? s.d : -s.d, s.err, s.ok};
        const double t = s.ok ? round_step(upper, st, L) : decide(upper, next_down(st.t0), next_up(st.t0), L);
        return upper ? t : -t;
    }
    DD lam = {L, 0.0};
    double lam_err = 0.0;
    double t0, lnt = -1.0; /* ln t0 from the start where it has one, else -1 */
    if (upper) {
        double rel;
        const DD q = minus_expm1(L, &rel);
        const LnDD lq = ln_dd(q.hi, q.lo);
        lam = vrq::dd::fast_two_sum(lq.h, lq.l);
        lam_err = lq.err + rel * 1.001;
        t0 = tail_start(lam.hi, &lnt);
    } else {
        if (L >= vrq::qlog::kFarTailBelow) {
            t0 = tail_start(L, &lnt);
        } else {
            /* the closed form carries its own bound: its test first */
            double fd, fe;
            const double sh = far_start(L, &fd, &fe, &lnt);
            const double u = sh + (fd - fe), v = sh + (fd + fe);
            if (u == v) [[likely]]
                return -(u * vrq::qlog::kFarScaleUp);
            VRQ_QLOG_COUNT(fast1_fails);
            t0 = (sh + fd) * vrq::qlog::kFarScaleUp;
        }
    }
    /* first with G from the core's first level; where its test fails, from
     * the double-double level at the same t0.  Below t0 = 1 the first
     * level's 2^-56.5 fails about one test in four (R/t > 0.65): the
     * double-double level at once. */
    if (t0 < 1.0) {
        const Step s2 = tail_step<A, false>(t0, lam, lam_err, lnt);
        if (s2.ok) [[likely]] {
            const double t = round_step(upper, s2, L);
            return upper ? t : -t;
        }
    }
    Step s = tail_step<A, true>(t0, lam, lam_err, lnt);
    for (int k = 0; k < 3 && !s.ok; ++k) {
        VRQ_QLOG_COUNT(restarts);
        s = tail_step<A, true>(s.t0 + s.d, lam, lam_err, -1.0);
        lnt = -1.0;
    }
    if (s.ok) [[likely]] {
        const double u = s.t0 + (s.d - s.err), v = s.t0 + (s.d + s.err);
        if (u == v) [[likely]]
            return upper ? u : -u;
        VRQ_QLOG_COUNT(fast1_fails);
        s = tail_step<A, false>(s.t0, lam, lam_err, lnt);
    }
    const double t = s.ok ? round_step(upper, s, L) : decide(upper, next_down(s.t0), next_up(s.t0), L);
    return upper ? t : -t;
}

VRQ_ROUNDED_INSTANCES(qlog)

} // namespace

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* path 1: the fused multiply-add instance (the caller checks the CPU), 0: without. */
extern "C" double vrq_test_norm_quantile_log(int path, double L) { return qlog_pick(path == 1, L); }
extern "C" double vrq_test_norm_isf_log(int path, double L) { return -qlog_pick(path == 1, L); }
/* The midpoint decision alone: the sign of ln Phi(m) - L at m = mh + ml
 * (m > 0 above the median, m < 0 below it, |ml| = ulp(mh)/2). */
extern "C" int vrq_test_norm_quantile_log_decide(double mh, double ml, double L)
{
    if (mh > 0)
        return decide_upper(mh, ml, L);
    return decide_lower(-mh, -ml, L);
}
#else
extern "C" double vrq_norm_quantile_log(double L) { return qlog_pick(vrq::rounded::use_fma(), L); }
extern "C" double vrq_norm_isf_log(double L) { return -qlog_pick(vrq::rounded::use_fma(), L); }
#endif
