/* vrq_pnorm and vrq_qnorm: the normal distribution function with location
 * mu and scale sigma, Phi(z) (lower tail) or 1 - Phi(z) = Phi(-z) (upper
 * tail), and its quantile mu + sigma Phi^-1(p), each correctly rounded to
 * nearest (ties to even) for the exact z = (x - mu)/sigma (and the exact
 * quantile and sum), with R's conventions for the edges
 * (include/vrqwuerf/rounded.h).  One family: the quantile's rounding is
 * decided by the distribution function at exact arguments.
 *
 * Method.  z as four doubles with their exact remainder
 * (rounded/norm_loc_scale.h); y = z or -z by the tail; Phi(y) is the erfc
 * core's (rounded/erfc_core.h) value at w = |y|/sqrt 2, halved (y <= 0) or
 * 1 - halved (y > 0) before the one rounding, as vrq_norm_cdf does.
 *  - Fast path: w = w0 + w1 from the parts and 1/sqrt 2 = k0 + k1 + k2 +
 *    k3 (2^-212): a0 + a1 = q0 k0, b0 + b1 = q0 k1, c0 + c1 = q1 k0 exactly
 *    (A::two_prod), (t0, t1) = two_sum(a1, c0), (u0, u1) = two_sum(t0, b0)
 *    exact; (w0, e) = two_sum(a0, u0) exact, w1 = RN(e + RN(u1 + t1 + (b1 +
 *    c1 + q1 k1 + q2 k0))).  |e| <= 2^-53 |w|, so w1's rounding costs 2^-106
 *    |w|; the last sum's terms are below 2^-104.9 |w| and its roundings
 *    below 2^-157 |w|; the omitted q0 k2, q3 k0, ... and the remainder r k
 *    below 2^-155 |w|: |w0 + w1 - w| < 2^-105.98 |w|, inside the 2^-104 the
 *    core's row bounds allow for vrq_norm_cdf's argument.  |w1| <= 2^-52 w0.
 *    The core's two fast levels with their rounding tests (round_scaled,
 *    round_complement).
 *  - Accurate path: w as the 20 doubles of the exact products q_i k_j, i +
 *    j <= 3 (the rest below 2^-206 |w|; for w < 27.3 that moves erfc by
 *    2^-195.5 relative, against the accurate path's 2^-184.5 and its test's
 *    2^-174 margin), erfc_accurate.
 *  - Thresholds: y < -kCdfZeroFrom (Phi(y) < 2^-1075): +0; y > kCdfOneFrom
 *    (1 - Phi(y) < 2^-54): 1; decided on z0 with the margin of |z1|
 *    (|z1| <= ulp(z0)/2); the arguments at the thresholds themselves go to
 *    the core.
 *
 * The logarithm (log_p): ln Phi(y) by the ln Phi core
 * (rounded/log_cdf_core.h), derivation at log_phi_of.
 *
 * The quantile (qnorm_finite below): RN(mu + sigma z) is the double whose
 * neighbouring midpoints bracket mu + sigma z; each comparison with a
 * midpoint m is the sign of Q(t) - T at the exact t = (m - mu)/sigma
 * (tail_above), so no bound on the cancellation in mu + sigma z is needed.
 * With log_p (qnorm_log_finite) the same walk solves ln Phi(side z) = L:
 * the start mu + sigma RN(z) from vrq_norm_quantile_log (vrq_norm_isf_log
 * for the upper tail), each comparison the sign of ln Phi(side t) - L at
 * the exact t by the ln Phi core's log_cdf_sign_parts (its fast levels,
 * then the accurate path's value before rounding; derivation in
 * rounded/log_cdf_core.h and at log_cdf_fixed_sign).
 *
 * Accuracy: correctly rounded; measured against MPFR at the exact rational z
 * by tests/rounded (pnorm_test.cpp, qnorm_test.cpp, loc_scale_sweep_test.cpp:
 * 326,000 triples for Phi, 46,785 for ln Phi, 10,200 for the quantile,
 * 9,208 for the quantile from ln p (L from -2^-1074 to -DBL_MAX, results
 * overflowing, cancellation), none misrounded, no sign test undecided; the
 * fast levels' failure rates and the speed in docs/rounded.md).
 *
 * References: A. Ziv, ACM TOMS 17 (1991) 410-423; R's nmath/pnorm.c and
 * qnorm.c for the edge rules. */
#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "rounded/erfc_core.h"
#include "rounded/log_cdf_core.h"
#include "normal/quantile_fit.h"
#include "rounded/norm_consts.h"
#include "rounded/norm_loc_scale.h"
#include <vrqwuerf/rounded.h>

#include <cmath>
#include <cstdint>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
extern "C" {
unsigned long long vrq_test_pnorm_fast1_fails = 0;
unsigned long long vrq_test_pnorm_fast_fails = 0;
unsigned long long vrq_test_pnorm_accurate_fails = 0;
unsigned long long vrq_test_pnorm_log_fast_fails = 0;
unsigned long long vrq_test_pnorm_log_accurate_fails = 0;
unsigned long long vrq_test_qnorm_undecided = 0;
unsigned long long vrq_test_qnorm_tests = 0;
unsigned long long vrq_test_qnorm_log_accurate = 0;
}
#define VRQ_PNORM_COUNT(c) (++vrq_test_pnorm_##c)
#define VRQ_QNORM_COUNT(c) (++vrq_test_qnorm_##c)
#else
#define VRQ_PNORM_COUNT(c) ((void)0)
#define VRQ_QNORM_COUNT(c) ((void)0)
#endif

namespace {

using vrq::dd::DD;
using vrq::rounded::StdArg;
using vrq::rounded::ZKind;
namespace core = vrq::rounded::erfc_core;
namespace tb = vrq::rounded::erfc_table;

/* w = |y|/sqrt 2 from y = s (q0 + q1 + q2 + q3), s = +-1 with s q0 >= 0. */
template <class A>
[[gnu::always_inline]] inline DD half_sqrt2_arg(const double *q, double s)
{
    using vrq::dd::two_sum;
    const double *k = tb::kInvSqrt2;
    const double q0 = s * q[0], q1 = s * q[1], q2 = s * q[2];
    const DD a = A::two_prod(q0, k[0]);
    const DD b = A::two_prod(q0, k[1]);
    const DD c = A::two_prod(q1, k[0]);
    const DD t = two_sum(a.lo, c.hi);
    const DD u = two_sum(t.hi, b.hi);
    const DD w = two_sum(a.hi, u.hi);
    const double rest = (b.lo + c.lo) + (q1 * k[1] + q2 * k[0]);
    return {w.hi, w.lo + ((u.lo + t.lo) + rest)};
}

/* The accurate path's parts: the exact products s q_i k_j for i + j <= 3. */
template <class A>
inline int accurate_parts(const double *q, double s, double *parts)
{
    int n = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; i + j < 4; ++j) {
            const DD p = A::two_prod(s * q[i], tb::kInvSqrt2[j]);
            parts[n++] = p.hi;
            parts[n++] = p.lo;
        }
    return n;
}

[[gnu::always_inline]] inline bool try_round(const core::Approx &f, bool complement, double *out)
{
    return complement ? core::round_complement(f, -1, f.eps, out) : core::round_scaled(f.hi, f.lo, f.e - 1, f.eps, out);
}

/* Phi(y) for y = sgn (q0 + ... + q3) (z finite, non-zero). */
template <class A>
[[gnu::always_inline]] inline double phi_of(const StdArg &z, double sgn)
{
    const double y0 = sgn * z.z0;
    if (y0 < -tb::kCdfZeroFrom)
        return 0.0;
    if (y0 > tb::kCdfOneFrom)
        return 1.0;
    const bool complement = y0 > 0.0;
    const double s = complement ? sgn : -sgn; /* s q0 >= 0: w = s z / sqrt 2 */
    const DD w = half_sqrt2_arg<A>(z.q, s);
    double r;
    if (try_round(core::erfc_fast<A, true>(w.hi, w.lo), complement, &r)) [[likely]]
        return r;
    VRQ_PNORM_COUNT(fast1_fails);
    if (try_round(core::erfc_fast<A, false>(w.hi, w.lo), complement, &r)) [[likely]]
        return r;
    VRQ_PNORM_COUNT(fast_fails);
    double parts[20];
    const int n = accurate_parts<A>(z.q, s, parts);
    bool inconclusive = false;
    r = core::erfc_accurate(parts, n, complement, -1, &inconclusive);
    if (inconclusive)
        VRQ_PNORM_COUNT(accurate_fails);
    return r;
}

/* ln Phi(y) for y = sgn (q0 + ... + q3) (z finite, non-zero), by the ln Phi
 * core (rounded/log_cdf_core.h).
 *  - y exactly a double (z exact with q1 = q2 = q3 = 0, e.g. sigma a power
 *    of 2): vrq_norm_log_cdf(y) itself, whose exact rule covers the far
 *    tail's midpoints.
 *  - Fast: y0 + y1 = fast_two_sum(sgn z0, sgn z1), within 2^-104.9 |y|;
 *    log_cdf_fast's two levels with their bounds (which assume y0 + y1
 *    exact) plus y's own error moved through d ln Phi/dy <= |y| + 1:
 *    (y0^2 + |y0| + 1) 2^-104 absolute, or relative for the upper tail's
 *    series form (d ln Q/dy <= |y| + 1 as well).
 *  - Accurate: the four parts renormalised (two-sums up and down: exact,
 *    non-overlapping), log_cdf_accurate_parts (relative 2^-150 or better;
 *    the parts' 2^-207.99 moves ln Phi by y^2 2^-207 relative).
 *  - y0 < -2^511 (only for sigma far below |x - mu|): beyond the core;
 *    -inf from y0 <= -2^513 (y^2/2 > 2^1025); between, ln Phi = -y^2/2 -
 *    ln|y| - C - ..., the terms after y^2/2 below 2^9 while ulp(y^2/2) >=
 *    2^969: RN(-(y^2/2)) from y0^2/2 + y0 y1 (scaled by 2^-1024, within
 *    2^-100 relative) where its test decides; else that value, counted. */
inline double log_phi_accurate(const StdArg &z, double sgn);

template <class A>
[[gnu::always_inline]] inline double log_phi_of(const StdArg &z, double sgn)
{
    namespace lc = vrq::rounded::log_cdf_core;
    if (z.exact && z.q[1] == 0.0 && z.q[2] == 0.0 && z.q[3] == 0.0)
        return vrq_norm_log_cdf(sgn * z.q[0]);
    const DD y = vrq::dd::fast_two_sum(sgn * z.z0, sgn * z.z1);
    if (y.hi > tb::kCdfZeroFrom) /* 1 - Phi(y) < 2^-1075: ln Phi(y) in (-2^-1075, 0) */
        return -0.0;
    if (y.hi < -0x1p511) {
        if (y.hi <= -0x1p513)
            return -__builtin_inf();
        const double a0 = y.hi * 0x1p-512, a1 = y.lo * 0x1p-512;
        const DD h = A::two_prod(a0, 0.5 * a0);
        const DD v = vrq::dd::fast_two_sum(h.hi, h.lo + a0 * a1);
        const double err = v.hi * 0x1p-100;
        const double u = v.hi + (v.lo - err), w = v.hi + (v.lo + err);
        if (u != w)
            VRQ_PNORM_COUNT(log_accurate_fails);
        return -((u * 0x1p512) * 0x1p512);
    }
    const double ay = __builtin_fabs(y.hi);
    const double extra = (ay * ay + ay + 1.0) * 0x1p-104;
    double r;
    {
        const lc::LogCdfFast f = lc::log_cdf_fast<A, true>(y.hi, y.lo);
        if (f.relative ? core::round_scaled(-f.hi, -f.lo, f.e, f.err + extra, &r)
                       : lc::round_dd({f.hi, f.lo}, f.err + extra, &r)) [[likely]]
            return f.relative ? -r : r;
    }
    {
        const lc::LogCdfFast f = lc::log_cdf_fast<A, false>(y.hi, y.lo);
        if (f.relative ? core::round_scaled(-f.hi, -f.lo, f.e, f.err + extra, &r)
                       : lc::round_dd({f.hi, f.lo}, f.err + extra, &r)) [[likely]]
            return f.relative ? -r : r;
    }
    VRQ_PNORM_COUNT(log_fast_fails);
    return log_phi_accurate(z, sgn);
}

/* y = sgn (q0 + q1 + q2 + q3) as four non-overlapping parts (two-sums up
 * and down: exact). */
inline void y_parts(const StdArg &z, double sgn, double *parts)
{
    const DD s3 = vrq::dd::two_sum(sgn * z.q[2], sgn * z.q[3]);
    const DD s2 = vrq::dd::two_sum(sgn * z.q[1], s3.hi);
    const DD s1 = vrq::dd::two_sum(sgn * z.q[0], s2.hi);
    const DD t0 = vrq::dd::fast_two_sum(s1.hi, s1.lo);
    const DD t1 = vrq::dd::two_sum(t0.lo, s2.lo);
    const DD t2 = vrq::dd::two_sum(t1.lo, s3.lo);
    const DD u1 = vrq::dd::fast_two_sum(t1.hi, t2.hi);
    parts[0] = t0.hi;
    parts[1] = u1.hi;
    parts[2] = u1.lo;
    parts[3] = t2.lo;
}

/* The accurate path of log_phi_of (z finite, y inside the core's range). */
inline double log_phi_accurate(const StdArg &z, double sgn)
{
    namespace lc = vrq::rounded::log_cdf_core;
    double parts[4];
    y_parts(z, sgn, parts);
    bool inconclusive = false;
    const double r = lc::log_cdf_accurate_parts(parts, 4, &inconclusive);
    if (inconclusive)
        VRQ_PNORM_COUNT(log_accurate_fails);
    return r;
}

/* R's rules (nmath/pnorm.c), then the finite case. */
template <class A>
[[gnu::always_inline]] inline double pnorm_eval(double x, double mu, double sigma, int lower_tail, int log_p)
{
    if (__builtin_isnan(x) || __builtin_isnan(mu) || __builtin_isnan(sigma)) [[unlikely]]
        return x + mu + sigma;
    if (__builtin_isinf(x) && x == mu)
        return __builtin_nan(""); /* x - mu undefined */
    if (sigma < 0.0)
        return __builtin_nan("");
    const double d0 = log_p ? -__builtin_inf() : 0.0, d1 = log_p ? 0.0 : 1.0; /* R_D__0, R_D__1 */
    const double below = lower_tail ? d0 : d1; /* x < mu: R_DT_0 */
    const double above = lower_tail ? d1 : d0; /* R_DT_1 */
    const double half = log_p ? -vrq::dd::kLn2.hi : 0.5; /* RN(ln 1/2) = -RN(ln 2) */
    if (sigma == 0.0 || __builtin_isinf(x) || __builtin_isinf(mu) || __builtin_isinf(sigma)) {
        if (sigma != 0.0 && !__builtin_isinf(x) && !__builtin_isinf(mu))
            return half; /* sigma = +inf, finite x - mu: z = 0 */
        return x < mu ? below : above;
    }
    const StdArg z = vrq::rounded::standardise<A>(x, mu, vrq::rounded::decompose_sigma(sigma));
    const double sgn = lower_tail ? 1.0 : -1.0;
    switch (z.kind) {
    case ZKind::Zero:
    case ZKind::Tiny:
        return half; /* |Phi(y) - 1/2| < 2^-600; ln 2 is 2^-54.6 from a midpoint */
    case ZKind::Huge:
        if (sgn * z.z0 < 0.0)
            return d0;
        return log_p ? -0.0 : 1.0; /* ln Phi(y) in (-2^-1075, 0) */
    case ZKind::Finite:
        break;
    }
    return log_p ? log_phi_of<A>(z, sgn) : phi_of<A>(z, sgn);
}

/* ---- the quantile ---- */

/* The equation of the quantile: Q(z) = erfc(side z / sqrt 2)/2 = T with
 * 0 < T < 1/2 (T = p or 1 - p, exact), side = +-1. */
struct QTarget {
    double T, side;
    double mT;       /* T = mT 2^eT, mT in [1, 2) */
    std::int64_t eT;
};

inline QTarget quantile_target(double p, int lower_tail)
{
    QTarget g;
    const bool small = p < 0.5;
    g.T = small ? p : 1.0 - p; /* exact: Sterbenz for p >= 1/2 */
    g.side = (small == (lower_tail != 0)) ? -1.0 : 1.0;
    const vrq::rounded::Sigma d = vrq::rounded::decompose_sigma(g.T);
    g.mT = d.m;
    g.eT = d.e;
    return g;
}

/* Whether Q(t) > T at t = (mh + ml - mu)/sigma exactly.  Q(t) >= 1/2 > T
 * where side t <= 0; Q(t) < 2^-1076 < T where side t/sqrt 2 >= 27.3.
 * Otherwise the erfc core at w = side t/sqrt 2: its double-double level
 * gives erfc(w) = 2^e (hi + lo) within eps relative; V = erfc(w)/2 against
 * T = mT 2^eT: exponents two apart decide; otherwise, scaled to T's binade
 * (exact), d = RN(RN(hs - mT) + ls) with its two roundings (2^-52 of the
 * terms) and the approximation's eps hs: |d| above that bound decides.
 * Then the accurate path: erfc(w) = Q 2^eq within 2^12 units of Q, T
 * placed at the same scale (floor: Tq <= T 2^(1-eq) < Tq + 1): Q - 2^12 >
 * Tq + 1 or Q + 2^12 < Tq decides.  Closer than that (never seen), the
 * nearer side by Q, counted by the test build. */
template <class A>
[[gnu::always_inline]] inline bool tail_above(double mh, double ml, double mu, const vrq::rounded::Sigma &S,
                                              const QTarget &g)
{
    using namespace vrq_fixed;
    VRQ_QNORM_COUNT(tests);
    const StdArg t = vrq::rounded::standardise_dd<A>(mh, ml, mu, S);
    if (t.kind == ZKind::Zero || t.kind == ZKind::Tiny || g.side * t.q[0] <= 0.0)
        return true;
    if (t.kind == ZKind::Huge)
        return false;
    const DD w = half_sqrt2_arg<A>(t.q, g.side);
    if (!(w.hi < 27.3))
        return false;
    const core::Approx f = core::erfc_fast<A, false>(w.hi, w.lo);
    const std::int64_t k = (f.e - 1) - g.eT;
    if (k >= 2)
        return true;
    if (k <= -2)
        return false;
    const double sc = k == 1 ? 2.0 : (k == 0 ? 1.0 : 0.5);
    const double hs = f.hi * sc, ls = f.lo * sc; /* exact */
    const double d0 = hs - g.mT;
    const double d = d0 + ls;
    const double bound = f.eps * hs * 0x1.0000000001p0 + (__builtin_fabs(d0) + __builtin_fabs(ls)) * 0x1p-52;
    if (d > bound)
        return true;
    if (d < -bound)
        return false;
    double parts[20];
    const int n = accurate_parts<A>(t.q, g.side, parts);
    u64 Q[4], Tq[4];
    const int eq = core::erfc_fixed(parts, n, Q);
    vrq::rounded::place(g.T, eq - 1, Tq);
    u64 hi[4], lo[4];
    const u64 margin[4] = {0, 0, 0, 4097};
    add_n<4>(hi, Tq, margin);
    if (cmp_n<4>(Q, hi) > 0)
        return true;
    if (!sub_n<4>(lo, Tq, margin) && cmp_n<4>(Q, lo) < 0)
        return false;
    VRQ_QNORM_COUNT(undecided);
    return cmp_n<4>(Q, Tq) > 0;
}

/* Whether mu + sigma z > m for the midpoint m = mh + ml: side = 1, Q(t) >
 * T; side = -1, Q(t) < T. */
template <class A>
[[gnu::always_inline]] inline bool y_above(double mh, double ml, double mu, const vrq::rounded::Sigma &S,
                                           const QTarget &g)
{
    return (g.side > 0) == tail_above<A>(mh, ml, mu, S, g);
}

/* The equation of the quantile from a log probability: ln Phi(side z) = L,
 * L < 0 finite, side = 1 for the lower tail, -1 for the upper. */
struct LogTarget {
    double L, side;
};

/* Whether mu + sigma z > m, i.e. z > t = (mh + ml - mu)/sigma exactly: ln
 * Phi increases, so for side = 1 exactly when ln Phi(t) < L, for side = -1
 * when ln Phi(-t) > L; the sign of ln Phi(side t) - L by the ln Phi core's
 * log_cdf_sign_parts at the four parts of side t (their remainder below
 * 2^-206 |t|, standardise_dd).  t = 0 or |t| < 2^-600: ln Phi(0) = -ln 2,
 * which no double L is within 2^-56 of, against a move below 2^-600: the
 * sign at 0.  |t| > 2^600: ln Phi(side t) is -0 or below -2^1199. */
template <class A>
[[gnu::always_inline]] inline bool y_above(double mh, double ml, double mu, const vrq::rounded::Sigma &S,
                                           const LogTarget &g)
{
    VRQ_QNORM_COUNT(tests);
    const StdArg t = vrq::rounded::standardise_dd<A>(mh, ml, mu, S);
    int sg;
    if (t.kind == ZKind::Huge) {
        sg = g.side * t.q[0] > 0.0 ? 1 : -1;
    } else {
        double parts[4] = {0.0, 0.0, 0.0, 0.0};
        int n = 1;
        if (t.kind == ZKind::Finite) {
            y_parts(t, g.side, parts);
            n = 4;
        }
        bool undecided = false, accurate = false;
        sg = vrq::rounded::log_cdf_core::log_cdf_sign_parts<A>(parts, n, g.L, 0x1p-206, &undecided, &accurate);
        if (accurate)
            VRQ_QNORM_COUNT(log_accurate);
        if (undecided)
            VRQ_QNORM_COUNT(undecided);
    }
    return g.side > 0 ? sg < 0 : sg > 0;
}

/* Doubles in order: key(x) increases with x (+0 and -0 share 0), +-inf at
 * the ends. */
inline std::int64_t dkey(double x)
{
    const std::uint64_t b = vrq::rounded::to_bits(x);
    const std::int64_t m = static_cast<std::int64_t>(b & 0x7fffffffffffffffULL);
    return (b >> 63) != 0 ? -m : m;
}
inline double from_key(std::int64_t k)
{
    return k >= 0 ? vrq::rounded::from_bits(static_cast<std::uint64_t>(k))
                  : vrq::rounded::from_bits(static_cast<std::uint64_t>(-k) | 0x8000000000000000ULL);
}
constexpr std::int64_t kInfKey = 0x7ff0000000000000LL;

/* Whether y = mu + sigma z lies above the midpoint of the doubles with keys
 * j and j + 1: y > m <=> z > (m - mu)/sigma <=> (side = 1) Q(t) > T, (side
 * = -1) Q(t) < T.  The midpoint as a + h exactly, h = (b - a)/2; beyond
 * DBL_MAX the rounding boundary 2^1024 - 2^970.  Below 2^-1000 the
 * midpoint, mu and sigma are scaled by 2^200 (t unchanged), so that h is
 * not below the subnormal quantum; where mu or sigma would overflow then,
 * the case is counted as undecided. */
template <class A, class G>
bool above_mid(std::int64_t j, double mu, double sigma, const G &g)
{
    if (j >= kInfKey)
        return false;
    if (j < -kInfKey)
        return true;
    const double a = from_key(j), b = from_key(j + 1);
    double mh, ml;
    if (j == kInfKey - 1) {
        mh = a;
        ml = 0x1p970;
    } else if (j == -kInfKey) {
        mh = b;
        ml = -0x1p970;
    } else {
        mh = a;
        ml = (b - a) * 0.5;
    }
    double m2 = mu, s2 = sigma;
    if (__builtin_fabs(a) < 0x1p-1000 && __builtin_fabs(b) < 0x1p-1000) {
        if (__builtin_fabs(mu) < 0x1p800 && sigma < 0x1p800) {
            mh = a * 0x1p200;
            ml = (b * 0x1p200 - mh) * 0.5;
            m2 = mu * 0x1p200;
            s2 = sigma * 0x1p200;
        } else {
            VRQ_QNORM_COUNT(undecided);
        }
    }
    return y_above<A>(mh, ml, m2, vrq::rounded::decompose_sigma(s2), g);
}

/* RN(mu + sigma z) for 0 < p < 1, p != 1/2, finite mu, 0 < sigma < inf:
 * the start r from nd_quantile's rational fits (normal/quantile_fit.h,
 * relative error below 6.4e-15 where they apply; the C library's log and
 * sqrt), then the double k* with y between the midpoints below and above
 * it, found by the sign tests above_mid (monotone in the key j): usually
 * two tests; a far start (cancellation in mu + sigma z, the fits'
 * extrapolation below 1e-16) gallops and bisects.  Correct rounding rests
 * on the sign tests alone, whatever the start and the cancellation. */
/* mu + sigma z0 in halves, clamped to +-DBL_MAX: no overflow flag. */
inline double start_of(double mu, double sigma, double z0)
{
    const double hr = 0.5 * mu + (0.5 * sigma) * z0;
    return __builtin_fabs(hr) < 0x1p1022 ? 2.0 * hr : (hr < 0 ? -0x1.fffffffffffffp1023 : 0x1.fffffffffffffp1023);
}

template <class A, class G>
double qnorm_walk(double r, double mu, double sigma, const G &g);

template <class A>
double qnorm_finite(double p, double mu, double sigma, int lower_tail)
{
    const QTarget g = quantile_target(p, lower_tail);
    const double c = std::sqrt(-2.0 * std::log(g.T)) - vrq::qfit::kC0;
    const double u0 = g.T > vrq::qfit::kFitBoundary ? vrq::qfit::central(c) : vrq::qfit::tail(c);
    return qnorm_walk<A>(start_of(mu, sigma, g.side * u0), mu, sigma, g);
}

/* RN(mu + sigma z), ln Phi(side z) = L (L < 0 finite, finite mu, 0 <
 * sigma < inf): the start from z0 = RN(z) (vrq_norm_quantile_log, or
 * vrq_norm_isf_log for the upper tail), then the same walk with the sign
 * tests of LogTarget; correct rounding rests on those alone. */
template <class A>
double qnorm_log_finite(double L, double mu, double sigma, int lower_tail)
{
    const LogTarget g = {L, lower_tail ? 1.0 : -1.0};
    const double z0 = lower_tail ? vrq_norm_quantile_log(L) : vrq_norm_isf_log(L);
    return qnorm_walk<A>(start_of(mu, sigma, z0), mu, sigma, g);
}

/* The walk from the start r (see qnorm_finite). */
template <class A, class G>
double qnorm_walk(double r, double mu, double sigma, const G &g)
{
    std::int64_t k = dkey(r);
    std::int64_t lo, hi; /* above_mid(lo) true, above_mid(hi) false */
    if (above_mid<A>(k, mu, sigma, g)) {
        lo = k;
        std::int64_t step = 1;
        for (;;) {
            const std::int64_t j = lo + step;
            if (j >= kInfKey || !above_mid<A>(j, mu, sigma, g)) {
                hi = j < kInfKey ? j : kInfKey;
                break;
            }
            lo = j;
            step *= 2;
        }
    } else {
        hi = k;
        std::int64_t step = 1;
        for (;;) {
            const std::int64_t j = hi - step;
            if (j < -kInfKey || above_mid<A>(j, mu, sigma, g)) {
                lo = j >= -kInfKey ? j : -kInfKey - 1;
                break;
            }
            hi = j;
            step *= 2;
        }
    }
    while (hi - lo > 1) {
        const std::int64_t j = lo + (hi - lo) / 2;
        if (above_mid<A>(j, mu, sigma, g))
            lo = j;
        else
            hi = j;
    }
    /* lo = hi - 1: y lies between the midpoints around the double with key
     * hi; for a zero result its sign is y's, by the same test at m = 0 */
    if (hi == 0)
        return y_above<A>(0.0, 0.0, mu, vrq::rounded::decompose_sigma(sigma), g) ? 0.0 : -0.0;
    return from_key(hi);
}

/* R's rules (nmath/qnorm.c: R_Q_P01_boundaries, then sigma), log_p = 0. */
template <class A>
[[gnu::always_inline]] inline double qnorm_eval(double p, double mu, double sigma, int lower_tail)
{
    if (__builtin_isnan(p) || __builtin_isnan(mu) || __builtin_isnan(sigma)) [[unlikely]]
        return p + mu + sigma;
    if (p < 0.0 || p > 1.0)
        return __builtin_nan("");
    if (p == 0.0)
        return lower_tail ? -__builtin_inf() : __builtin_inf();
    if (p == 1.0)
        return lower_tail ? __builtin_inf() : -__builtin_inf();
    if (sigma < 0.0)
        return __builtin_nan("");
    if (sigma == 0.0)
        return mu;
    if (p == 0.5)
        return mu + sigma * 0.0; /* z = 0: R's mu + sigma * 0 (NaN for sigma = +inf) */
    if (__builtin_isinf(mu) || __builtin_isinf(sigma)) {
        const double zs = (p < 0.5) == (lower_tail != 0) ? -1.0 : 1.0; /* the sign of z */
        return mu + sigma * zs;
    }
    return qnorm_finite<A>(p, mu, sigma, lower_tail);
}

/* R's rules with log.p = TRUE (nmath/qnorm.c: R_Q_P01_boundaries(p,
 * -inf, +inf), then sigma), L = p. */
template <class A>
[[gnu::always_inline]] inline double qnorm_log_eval(double L, double mu, double sigma, int lower_tail)
{
    if (__builtin_isnan(L) || __builtin_isnan(mu) || __builtin_isnan(sigma)) [[unlikely]]
        return L + mu + sigma;
    if (L > 0.0)
        return __builtin_nan("");
    if (L == 0.0)
        return lower_tail ? __builtin_inf() : -__builtin_inf();
    if (L == -__builtin_inf())
        return lower_tail ? -__builtin_inf() : __builtin_inf();
    if (sigma < 0.0)
        return __builtin_nan("");
    if (sigma == 0.0)
        return mu;
    if (__builtin_isinf(mu) || __builtin_isinf(sigma)) {
        /* the sign of z: z > 0 in the lower tail exactly when L > -ln 2,
         * i.e. L >= -RN(ln 2) (no double lies between) */
        const double zs = (L >= -vrq::dd::kLn2.hi) == (lower_tail != 0) ? 1.0 : -1.0;
        return mu + sigma * zs;
    }
    return qnorm_log_finite<A>(L, mu, sigma, lower_tail);
}

VRQ_ROUNDED_INSTANCES_OF(qnorm_log, (L, mu, sigma, lower_tail), double L, double mu, double sigma, int lower_tail)
VRQ_ROUNDED_INSTANCES_OF(pnorm, (x, mu, sigma, lower_tail, log_p), double x, double mu, double sigma, int lower_tail, int log_p)
VRQ_ROUNDED_INSTANCES_OF(qnorm, (p, mu, sigma, lower_tail), double p, double mu, double sigma, int lower_tail)

#if defined(VRQ_ROUNDED_TEST_HOOKS)
#if VRQ_ROUNDED_HAS_FMA_INSTANCE
VRQ_ROUNDED_FMA_TARGET int sign_fma(const double *parts, double L, bool *und)
{
    return vrq::rounded::log_cdf_core::log_cdf_sign_parts<vrq::rounded::FmaArith>(parts, 2, L, 0.0, und);
}
#else
int sign_fma(const double *parts, double L, bool *und)
{
    return vrq::rounded::log_cdf_core::log_cdf_sign_parts<vrq::rounded::PlainArith>(parts, 2, L, 0.0, und);
}
#endif
#endif

} // namespace

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* path 1: the fused multiply-add instance (the caller checks the CPU), 0: without. */
extern "C" double vrq_test_pnorm(int path, double x, double mu, double sigma, int lower_tail)
{
    return pnorm_pick(path == 1, x, mu, sigma, lower_tail, 0);
}
extern "C" double vrq_test_pnorm_log(int path, double x, double mu, double sigma, int lower_tail)
{
    return pnorm_pick(path == 1, x, mu, sigma, lower_tail, 1);
}
/* The logarithm's accurate path alone (finite x, mu, 0 < sigma < inf, the
 * standardised argument finite and in [-2^511, 38.48]). */
extern "C" double vrq_test_pnorm_log_accurate(double x, double mu, double sigma, int lower_tail)
{
    using PA = vrq::rounded::PlainArith;
    const StdArg z = vrq::rounded::standardise<PA>(x, mu, vrq::rounded::decompose_sigma(sigma));
    return log_phi_accurate(z, lower_tail ? 1.0 : -1.0);
}
extern "C" double vrq_test_qnorm(int path, double p, double mu, double sigma, int lower_tail)
{
    return qnorm_pick(path == 1, p, mu, sigma, lower_tail);
}
extern "C" double vrq_test_qnorm_log(int path, double L, double mu, double sigma, int lower_tail)
{
    return qnorm_log_pick(path == 1, L, mu, sigma, lower_tail);
}
/* sign(ln Phi(x0 + x1) - L) by log_cdf_sign_parts (path 0: the instance
 * without fused multiply-add, 1: with it, 2: the accurate path's value
 * alone); *undecided as it says. */
extern "C" int vrq_test_log_cdf_sign(int path, double x0, double x1, double L, int *undecided)
{
    namespace lc = vrq::rounded::log_cdf_core;
    const double parts[2] = {x0, x1};
    bool und = false;
    int s;
    if (path == 2) {
        lc::LogCdfFixed v;
        lc::log_cdf_accurate_value(parts, 2, &v);
        s = lc::log_cdf_fixed_sign(v, x0, L, 0.0, &und);
    } else if (path == 1) {
        s = sign_fma(parts, L, &und);
    } else {
        s = lc::log_cdf_sign_parts<vrq::rounded::PlainArith>(parts, 2, L, 0.0, &und);
    }
    *undecided = und ? 1 : 0;
    return s;
}
/* The accurate path alone, for finite x, mu, 0 < sigma < inf and the
 * standardised argument inside the thresholds. */
extern "C" double vrq_test_pnorm_accurate(double x, double mu, double sigma, int lower_tail)
{
    using PA = vrq::rounded::PlainArith;
    const StdArg z = vrq::rounded::standardise<PA>(x, mu, vrq::rounded::decompose_sigma(sigma));
    const double sgn = lower_tail ? 1.0 : -1.0;
    const bool complement = sgn * z.z0 > 0.0;
    const double s = complement ? sgn : -sgn;
    double parts[20];
    const int n = accurate_parts<PA>(z.q, s, parts);
    bool inconclusive = false;
    const double r = core::erfc_accurate(parts, n, complement, -1, &inconclusive);
    if (inconclusive)
        VRQ_PNORM_COUNT(accurate_fails);
    return r;
}
#else
extern "C" double vrq_pnorm(double x, double mu, double sigma, int lower_tail, int log_p)
{
    return pnorm_pick(vrq::rounded::use_fma(), x, mu, sigma, lower_tail, log_p);
}
extern "C" double vrq_qnorm(double p, double mu, double sigma, int lower_tail, int log_p)
{
    if (log_p)
        return qnorm_log_pick(vrq::rounded::use_fma(), p, mu, sigma, lower_tail);
    return qnorm_pick(vrq::rounded::use_fma(), p, mu, sigma, lower_tail);
}
#endif
