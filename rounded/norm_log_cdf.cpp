/* vrq_norm_log_cdf, vrq_norm_log_sf: ln Phi(x) and ln(1 - Phi(x)) =
 * ln Phi(-x), correctly rounded to nearest (ties to even) for every double,
 * subnormal results included.
 *
 * Method (Ziv: fast paths with rounding tests, an accurate path where they
 * cannot decide).  z = |x|/sqrt 2 = z0 + z1 as vrq_norm_cdf forms it
 * (two_prod(|x|, k0) + RN(|x| k1), 2^-104 relative).
 *  - x <= 0, |x| < kFarFrom = 38 (z < 26.9): Phi(x) = erfc(z)/2 =
 *    e^-(1 + z^2) G(z)/2, so ln Phi(x) = -(1 + z^2) + ln G(z) - ln 2 with
 *    the erfc core's 1 + z^2 = s + vl and G = gh + gl (rounded/erfc_core.h;
 *    first its cheaper level, then the double-double one), ln gh by vrq_log's
 *    table method (log_fast below, platform/vrq_log.cpp) and ln(1 + gl/gh) =
 *    gl/gh.  No exponential.  Error at lower_try.
 *  - 0 < x < kCdfZeroFrom: ln Phi(x) = log1p(-Q), Q = erfc(z)/2 = 2^e (hi +
 *    lo) from the core's erfc_fast.  Q < 2^-9: -(Q + Q^2/2 + Q^3/3 + ...)
 *    with Q^2/2 exact, rounded by the core's round_scaled (subnormal results
 *    at the subnormal quantum); otherwise ln(1 - Q) with 1 - Q a
 *    double-double and the table logarithm.  Error at upper_try.
 *  - x >= kCdfZeroFrom (Q < 2^-1075): -0; +inf gives -0 (the limit from
 *    below).
 *  - kFarFrom <= |x| < kRuleFrom = 2^58, x < 0: ln Phi(x) = -(x^2/2 + D),
 *    D = ln|x| + C - ln S(w), C = ln sqrt(2 pi), w = 1/x^2, S(w) =
 *    e^(z^2) z sqrt(pi) erfc(z) = sum (-1)^n (2n-1)!! w^n (Abramowitz and
 *    Stegun 7.1.23; the remainder after any term is below the next one and
 *    has its sign); ln S by its series to w^8.  x^2/2 = H + L exactly.
 *    Error at far_try.
 *  - |x| >= kRuleFrom, x < 0: x = m 2^k with m odd (m < 2^53) has k >= 6,
 *    so x^2/2 >= 2^115 is a multiple of 2^11, and so is every rounding
 *    boundary near it (half an ulp is at least 2^62).  D < ln(2^512.5) + 1
 *    < 357 < 2^11 never crosses a boundary: RN(V) = RN(x^2/2) except where
 *    x^2/2 is itself a midpoint, and there V lies above it: the magnitude
 *    rounds up (the rule of ln phi, rounded/norm_log_pdf.cpp).  -inf for
 *    |x| >= kLogPdfInfFrom, where x^2/2 >= 2^1024 - 2^970: the same boundary
 *    as ln phi (below it x^2/2 <= 2^1024 - 2^970 - 2^917 and D < 357 keeps V
 *    below).
 *  - Accurate path (integer arithmetic, the same in both instances; error
 *    derivations at each function): fx_ln, a fixed-point logarithm
 *    (ln X = l0 + log1p(X e^-l0 - 1) with the density's fixed-point
 *    exponential, 2^-187.4 absolute); for x <= 0, |x| < 38, ln F(z) - z^2 -
 *    ln 2 with F from the erfc core's accurate path (2^-252): 2^-187.2
 *    absolute; for x > 0 ln(1 - Q) or -Q (1 + Q/2 + ... + Q^5/6) with Q from
 *    the core (2^-184.5): 2^-153 relative or better; for the far tail D in
 *    fixed point (2^-187.3 absolute) added to the exact x^2/2 on a 256-bit
 *    grid (V < 2^116).  Each rounds once and tests the ends of its error
 *    interval; where they differ it returns the rounded value and a test
 *    build counts the case (the tests assert none).
 *
 * Structured arguments: x = m 2^k where x^2/2 is a midpoint between doubles.
 * There V - x^2/2 = D > 4.5 (the remaining terms: ln|x| >= ln 38, C, and
 * -ln S > 0), so V lies above the
 * midpoint and the magnitude rounds up.  Below 2^58 the far fast path's
 * error (2^-61 + 2^-102 V) is below D up to V = 2^103; above that its test
 * fails on them and the accurate path's 2^-187.3 absolute decides (distance
 * D); from 2^58 on the rule above.
 *
 * Edges: ln Phi(-inf) = -inf, ln Phi(+inf) = -0, ln Phi(+-0) = RN(-ln 2);
 * NaN gives NaN (quiet).  No invalid, divide-by-zero or overflow flag where
 * the result is finite.
 *
 * Accuracy: correctly rounded; 0 misrounded among the arguments of
 * tests/rounded checked with MPFR (figures in docs/rounded.md).
 *
 * References: A. Ziv, ACM TOMS 17 (1991) 410-423; Abramowitz and Stegun
 * 7.1.2, 7.1.23; T. J. Dekker, Numer. Math. 18 (1971) 224-242. */
#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "rounded/erfc_core.h"
#include "platform/explog_fixed.h"
#include "platform/explog_fixed_consts.h"
#include "platform/log_fast_consts.h"
#include "platform/log_tables.h"
#include "rounded/exp_neg.h"
#include "rounded/norm_consts.h"
#include <vrqwuerf/rounded.h>

#include <bit>
#include <cstdint>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
extern "C" {
unsigned long long vrq_test_log_cdf_fast1_fails = 0;
unsigned long long vrq_test_log_cdf_fast_fails = 0;
unsigned long long vrq_test_log_cdf_accurate_fails = 0;
}
#define VRQ_LOG_CDF_COUNT_FAST1() (++vrq_test_log_cdf_fast1_fails)
#define VRQ_LOG_CDF_COUNT_FAST() (++vrq_test_log_cdf_fast_fails)
#define VRQ_LOG_CDF_COUNT_ACCURATE() (++vrq_test_log_cdf_accurate_fails)
#else
#define VRQ_LOG_CDF_COUNT_FAST1() ((void)0)
#define VRQ_LOG_CDF_COUNT_FAST() ((void)0)
#define VRQ_LOG_CDF_COUNT_ACCURATE() ((void)0)
#endif

namespace {

using namespace vrq::rounded::erfc_core;
using vrq::rounded::from_bits;
using vrq::rounded::pow2;
using vrq::rounded::to_bits;

/* |x| from which the far tail's asymptotic form serves (x < 0), and from
 * which the exact rule does. */
constexpr double kFarFrom = 38.0;
constexpr double kRuleFrom = 0x1p58;

/* ln S(w) = sum c_k w^k, c_1..c_8 (exact rationals -1, 5/2, -37/3, 353/4,
 * -4081/5, 55205/6, -854197/7, 14876033/8 rounded to doubles); with w <=
 * 1/1444 the next term is below 2^-69.5. */
constexpr double kLnS[8] = {-1.0, 2.5, -0x1.8aaaaaaaaaaabp+3, 88.25, -816.2, 0x1.1f86aaaaaaaabp+13,
                            -0x1.dca2124924925p+16, 1859504.125};

/* ---- ln of a positive normal double, vrq_log's fast path (the same
 * reduction, tables and operations as log_fast in platform/vrq_log.cpp,
 * where its bound is derived): ln g = h + l within kErrAbsOne = 2^-69.75
 * absolute for every positive normal g (the bounds there: 2^-69.91 and
 * 2^-69.75 absolute, 2^-69.48 |h| relative where g is within 2^-9 of 1,
 * |h| < 2^-8.9 there; all with vrq_log's own test margin).  |l| < 2^-18. */
struct LogHL {
    double h, l;
};

[[gnu::always_inline]] inline LogHL log_fast(double g)
{
    using namespace vrq_log_tables;
    using namespace log_fast_consts;
    const uint64_t ix = to_bits(g);
    const uint64_t tmp = ix - kOff;
    const unsigned i = static_cast<unsigned>(tmp >> 43) & 511;
    const std::int64_t e = static_cast<std::int64_t>(tmp) >> 52;
    const uint64_t Y = ((ix << 12) >> 12) | 0x0010000000000000ULL;
    const std::int64_t z_int = static_cast<std::int64_t>((kLogC[i] * Y) ^ 0x8000000000000000ULL);
    const double z = static_cast<double>(z_int) * 0x1p-63; /* exact */
    const double ed = static_cast<double>(e);
    const LogEntry &T = kLogT[i];
    const double z2 = z * z;
    LogHL r;
    if (i - (kLogOne - 2) > 2) [[likely]] { /* c != 1 */
        const double H = ed * kLn2Hi + T.l1; /* exact */
        const double p = z2 * ((kLogP2 + z * kLogP3) + z2 * ((kLogP4 + z * kLogP5) + z2 * kLogP6));
        r.h = H + z;
        const double l0 = (H - r.h) + z;
        r.l = (l0 + (T.l2 + ed * kLn2Lo)) + p;
        return r;
    }
    const double q = (kLogQ0 + z * kLogQ1) + z2 * ((kLogQ2 + z * kLogQ3) + z2 * (kLogQ4 + z * kLogQ5));
    if (e != 0) {
        const double H = ed * kLn2Hi;
        const double p = z2 * (-0.5 + z * q);
        r.h = H + z;
        const double l0 = (H - r.h) + z;
        r.l = (l0 + ed * kLn2Lo) + p;
        return r;
    }
    const double w = z * 0x1p27;
    const double zh = (z + w) - w;
    const double zl = z - zh;
    const double a = -0.5 * (zh * zh);
    const double b = -0.5 * (zl * (z + zh));
    const double tail = (z2 * z) * q;
    r.h = z + a;
    const double l2 = (z - r.h) + a;
    r.l = l2 + (b + tail);
    return r;
}

/* The error of log_fast and of the sums after it (see lower_try, upper_try). */
constexpr double kLogErr = 0x1.34p-70;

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

template <class A, bool kFirst>
[[gnu::always_inline]] inline bool lower_try(double z0, double z1, double *out)
{
    const LogApprox f = lower_approx<A, kFirst>(z0, z1);
    return round_dd(f.r, f.err, out);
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

template <class A, bool kFirst>
[[gnu::always_inline]] inline bool upper_try(double z0, double z1, double *out)
{
    const UpperApprox u = upper_approx<A, kFirst>(z0, z1);
    if (!u.series)
        return round_dd(u.a.r, u.a.err, out);
    double r;
    if (!round_scaled(u.hi, u.lo, u.e, u.eps, &r))
        return false;
    *out = -r;
    return true;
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
/* V ~ r.hi + r.lo within err: ln Phi = -V. */
template <class A>
[[gnu::always_inline]] inline LogApprox far_approx(double ax)
{
    using vrq::dd::two_sum;
    const DD h = A::two_prod(ax, 0.5 * ax);
    const double w = 0.5 / h.hi;
    double p = kLnS[7];
    for (int k = 6; k >= 0; --k)
        p = A::mul_add(p, w, kLnS[k]);
    const double lns = w * p;
    const LogHL lg0 = log_fast(ax);
    const DD lg = two_sum(lg0.h, lg0.l);
    const DD d = two_sum(lg.hi, vrq::dd::kLnSqrt2Pi.hi);
    const double dlo = ((d.lo + lg.lo) + vrq::dd::kLnSqrt2Pi.lo) - lns;
    const DD b = two_sum(h.hi, d.hi);
    const DD r = vrq::dd::fast_two_sum(b.hi, b.lo + (h.lo + dlo));
    return {r, 0x1p-61 + 0x1p-102 * r.hi};
}

template <class A>
[[gnu::always_inline]] inline bool far_try(double ax, double *out)
{
    const LogApprox f = far_approx<A>(ax);
    double m;
    if (!round_dd(f.r, f.err, &m))
        return false;
    *out = -m;
    return true;
}

/* |x| >= kRuleFrom (and +-inf), x < 0: the exact rule (header comment).
 * For |x| <= 2^511 x^2/2 = p + p' exactly; above, with a = |x| 2^-512,
 * a^2/2 = p + p' (Dekker's product in both instances, a < 1.5) and x^2/2
 * = 2^1024 (p + p'), p < 1 below kLogPdfInfFrom. */
[[gnu::noinline]] double far_rule(double ax)
{
    if (!(ax < vrq::rounded::kLogPdfInfFrom))
        return -__builtin_inf();
    const bool huge = ax > 0x1p511;
    const double a = huge ? ax * 0x1p-512 : ax;
    const DD p = vrq::dd::two_prod(a, 0.5 * a);
    const double half_ulp = from_bits((to_bits(p.hi) & 0x7ff0000000000000ULL) - (53ULL << 52));
    const double m = p.lo == half_ulp ? p.hi + 2.0 * half_ulp : p.hi; /* < 1 when huge: no overflow */
    return huge ? -((m * 0x1p512) * 0x1p512) : -m;
}

/* ---- accurate path ---- */

/* Fixed-point constants (Fx: 64 integer bits, 320 fraction bits): ln 2 and
 * C = ln sqrt(2 pi) from their 256-bit fractions (within 2^-256). */
inline void fx_set_frac256(uint64_t *r, const uint64_t *f)
{
    r[0] = 0;
    for (int k = 0; k < 4; ++k)
        r[k + 1] = f[k];
    r[5] = 0;
}

inline void fx_set_int(uint64_t *r, uint64_t n)
{
    r[0] = n;
    for (int k = 1; k < kL; ++k)
        r[k] = 0;
}

inline void fx_copy(uint64_t *r, const uint64_t *a)
{
    for (int k = 0; k < kL; ++k)
        r[k] = a[k];
}

/* a <<= s (0 <= s < 64) or a >>= -s (0 < -s < 64), on a non-negative value
 * (bits shifted out at the bottom are lost). */
inline void fx_shift(uint64_t *a, int s)
{
    if (s > 0) {
        for (int k = 0; k < kL - 1; ++k)
            a[k] = (a[k] << s) | (a[k + 1] >> (64 - s));
        a[kL - 1] <<= s;
    } else if (s < 0) {
        vrq_fixed::shr_n<kL>(a, a, -s);
    }
}

/* r = ln X for a positive Fx X in [2^-300, 2^63), within 2^-187.4 absolute
 * plus X's own relative error.
 *  - X = 2^b X', X' in [1, 2) (a shift; to the right it truncates at
 *    2^-320, a relative 2^-256 at most).
 *  - l0 = ln X' from log_fast of X' rounded to a double (within 2^-52),
 *    rounded down to a multiple of 2^-60 and at least 0: exact in the
 *    exponential's format, V = l0 in [0, 0.6932).
 *  - e^-l0 = M 2^eM by exp_neg_fixed (2^-187.6 relative; M < 2^193),
 *    placed in Fx exactly (eM = -192 - K, K = 0 or 1).
 *  - delta = X' e^-l0 - 1 (fx_mul truncates 2^-320), |delta| < 2^-50;
 *    log1p(delta) = delta - delta^2/2 + delta^3/3 - delta^4/4 (the rest
 *    below 2^-252), each product and quotient truncated (2^-320 each).
 *  - ln X = l0 + log1p(delta) + b ln 2 (ln 2 within 2^-256, |b| <= 300).
 *  Total 2^-187.6 (1 + 2^-49) + 2^-248 < 2^-187.4. */
void fx_ln(uint64_t *r, const uint64_t *X)
{
    using namespace vrq_fixed;
    Fx y;
    fx_copy(y, X);
    int lead = 0;
    while (y[lead] == 0)
        ++lead;
    const int msb = 383 - 64 * lead - std::countl_zero(y[lead]); /* bit index from the bottom */
    const int b = msb - 320;                                     /* X in [2^b, 2^(b+1)) */
    int s = -b;
    while (s >= 64) {
        for (int k = 0; k < kL - 1; ++k)
            y[k] = y[k + 1];
        y[kL - 1] = 0;
        s -= 64;
    }
    while (s <= -64) {
        for (int k = kL - 1; k > 0; --k)
            y[k] = y[k - 1];
        y[0] = 0;
        s += 64;
    }
    fx_shift(y, s); /* y = X' in [1, 2) */
    const double yd = 1.0 + static_cast<double>(y[1] >> 11) * 0x1p-53;
    const LogHL lg = log_fast(yd);
    double l0 = lg.h + lg.l;
    l0 = l0 > 0.0 ? static_cast<double>(static_cast<uint64_t>(l0 * 0x1p60)) * 0x1p-60 : 0.0;
    uint64_t V[4];
    vrq::rounded::place(l0, -192, V);
    uint64_t M[4];
    const int eM = vrq::rounded::exp_neg_fixed(V, l0, M);
    Fx E = {M[0], M[1], M[2], M[3], 0, 0}; /* M 2^(128 - 320) */
    fx_shift(E, eM + 192 + 0);             /* eM + 192 = -K, K = 0 or 1 */
    Fx d;
    fx_mul(d, y, E);
    Fx one;
    fx_set_int(one, 1);
    sub_n<kL>(d, d, one); /* delta */
    Fx d2, d3, d4, t;
    fx_mul(d2, d, d);
    fx_mul(d3, d2, d);
    fx_mul(d4, d2, d2);
    fx_copy(r, d);
    fx_copy(t, d2);
    fx_scale(t, 1, 1, 1); /* delta^2/2 */
    sub_n<kL>(r, r, t);
    fx_copy(t, d3);
    fx_scale(t, 1, 0, 3);
    add_n<kL>(r, r, t);
    fx_copy(t, d4);
    fx_scale(t, 1, 2, 1); /* delta^4/4 */
    sub_n<kL>(r, r, t);
    fx_add_double(r, l0);
    if (b != 0) {
        Fx l2;
        fx_set_frac256(l2, kLn2_256);
        fx_scale(l2, static_cast<uint64_t>(b < 0 ? -b : b), 0, 1);
        if (b < 0)
            sub_n<kL>(r, r, l2);
        else
            add_n<kL>(r, r, l2);
    }
}

/* RN(R) for a negative Fx R (|R| < 2^63) within 2^err_log2 absolute: the
 * top 256 bits of |R| (at 2^-192 for |R| >= 1, else at 2^-256; the cut
 * truncates one unit), the ends of the error interval rounded as well;
 * *inconclusive when they round apart. */
double round_neg_fx(const uint64_t *R, int err_log2, bool *inconclusive)
{
    using namespace vrq_fixed;
    Fx a;
    fx_copy(a, R);
    fx_neg(a);
    uint64_t m[4], lo[4], hi[4];
    const int e = a[0] != 0 ? -192 : -256;
    for (int k = 0; k < 4; ++k)
        m[k] = a[e == -192 ? k : k + 1];
    uint64_t err[4] = {0, 0, 0, 0};
    const int eu = err_log2 - e; /* the error in units: 2^eu */
    if (eu < 0) {
        err[3] = 2;
    } else {
        err[3 - eu / 64] = 1ULL << (eu % 64);
        err[3] += 1;
    }
    sub_n<4>(lo, m, err);
    add_n<4>(hi, m, err);
    const double r = round_to_double(m, e);
    *inconclusive = round_to_double(lo, e) != round_to_double(hi, e);
    return -r;
}

/* z = |x|/sqrt 2 as the eight exact parts |x| k_i (2^-212 relative). */
inline void cdf_parts(double ax, double *parts)
{
    for (std::size_t k = 0; k < 4; ++k) {
        const DD q = vrq::rounded::PlainArith::two_prod(ax, tb::kInvSqrt2[k]);
        parts[2 * k] = q.hi;
        parts[2 * k + 1] = q.lo;
    }
}

/* x <= 0, |x| < kFarFrom: R = ln F(z) - Z^2 - ln 2.  F within 2^-252
 * relative (ln F within 2^-251.9), fx_ln 2^-187.4, Z within 8 units of
 * 2^-320 and z's own 2^-212 relative: Z^2 within 2^-190 (z^2 < 722),
 * ln 2 2^-256: 2^-187.2 absolute, below 2^69 units of 2^-256 (|R| < 1)
 * or 2^5 of 2^-192 (|R| >= 1). */
double lower_accurate(double ax, bool *inconclusive)
{
    using namespace vrq_fixed;
    double parts[8];
    cdf_parts(ax, parts);
    Fx F, Z, R, Z2, l2;
    erfc_scaled_fixed(parts, 8, F, Z);
    fx_ln(R, F);
    fx_mul(Z2, Z, Z);
    sub_n<kL>(R, R, Z2);
    fx_set_frac256(l2, kLn2_256);
    sub_n<kL>(R, R, l2);
    return round_neg_fx(R, -187, inconclusive);
}

/* 0 < x < kCdfZeroFrom: Q = erfc(z)/2 = Qm 2^(eQ - 1) within 2^-184.5
 * relative (2^12 units of Qm, 2^186 <= Qm < 2^194).
 *  - Q < 2^-30: -ln(1 - Q) = Q T, T = 1 + q/2 + q^2/3 + ... + q^5/6 (the
 *    rest below 2^-182), q = Q in Fx (truncated at 2^-320: T within
 *    2^-318); T by Horner (each step truncates 2^-320 twice); Q T = Qm T'
 *    with T' = floor(T 2^192) (a relative 2^-192), the product truncated
 *    at 2^-192 of Qm: within 2^12 + 2^3 units of Qm T: 2^13 units.
 *  - Q >= 2^-30: Y = 1 - Q in Fx (Q placed with truncation), fx_ln:
 *    |ln Y| >= Q, error 2^-184.5 Q + 2^-187.4 < 2^-184 absolute, relative
 *    2^-154 or better. */
double upper_accurate(double ax, bool *inconclusive)
{
    using namespace vrq_fixed;
    double parts[8];
    cdf_parts(ax, parts);
    uint64_t Qm[4];
    const int eQ = erfc_fixed(parts, 8, Qm) - 1;
    int lead = 0;
    while (Qm[lead] == 0)
        ++lead;
    const int top = 255 - 64 * lead - std::countl_zero(Qm[lead]); /* Q in [2^(top+eQ), 2^(top+eQ+1)) */
    /* Q in Fx units of 2^-320: Qm 2^(eQ + 320) */
    const int sh = eQ + 320;
    Fx q = {0, 0, 0, 0, 0, 0};
    if (sh > -256) {
        /* q = Qm shifted: place the four limbs at the bottom, then shift */
        Fx t = {0, 0, Qm[0], Qm[1], Qm[2], Qm[3]};
        int s = sh;
        while (s >= 64) {
            for (int k = 0; k < kL - 1; ++k)
                t[k] = t[k + 1];
            t[kL - 1] = 0;
            s -= 64;
        }
        while (s <= -64) {
            for (int k = kL - 1; k > 0; --k)
                t[k] = t[k - 1];
            t[0] = 0;
            s += 64;
        }
        fx_shift(t, s);
        fx_copy(q, t);
    }
    if (top + eQ < -30) {
        Fx T, c;
        fx_set_int(T, 1);
        fx_scale(T, 1, 0, 6);
        for (uint64_t k = 5; k >= 1; --k) {
            fx_mul(T, T, q);
            fx_set_int(c, 1);
            fx_scale(c, 1, 0, k);
            add_n<kL>(T, T, c);
        }
        /* T in [1, 1 + 2^-30]: T' = the top four limbs (T 2^192) */
        uint64_t P[8] = {};
        for (int rr = 3; rr >= 0; --rr) {
            u128 carry = 0;
            for (int cc = 3; cc >= 0; --cc) {
                const u128 tt = static_cast<u128>(Qm[rr]) * T[cc] + P[rr + cc + 1] + carry;
                P[rr + cc + 1] = static_cast<uint64_t>(tt);
                carry = tt >> 64;
            }
            P[rr] = static_cast<uint64_t>(carry);
        }
        /* Qm T' 2^-192 = the limbs P[1..4] (P[0] = 0: Qm T' < 2^194 2^193) */
        uint64_t X[4] = {P[1], P[2], P[3], P[4]};
        const uint64_t err[4] = {0, 0, 0, 8192};
        uint64_t lo[4], hi[4];
        sub_n<4>(lo, X, err);
        add_n<4>(hi, X, err);
        const double r = round_to_double(X, eQ);
        *inconclusive = round_to_double(lo, eQ) != round_to_double(hi, eQ);
        return -r;
    }
    Fx Y, R;
    fx_set_int(Y, 1);
    sub_n<kL>(Y, Y, q);
    fx_ln(R, Y);
    return round_neg_fx(R, -184, inconclusive);
}

/* kFarFrom <= |x| < kRuleFrom, x < 0: V = x^2/2 + D, D = C - ln(S(w) / |x|).
 *  - 1/|x| = 2^(52 - E)/m for |x| = m 2^(E - 52): the division truncates
 *    (2^-320); w = (1/|x|)^2 (2^-319); S = 1 - h_0 with h_k = (2k + 1) w
 *    (1 - h_(k+1)), h_36 = 0 (the series cut after the term 71!! w^36,
 *    below 2^-207 at w <= 1/1444; each h in [0, 1), errors multiplied by
 *    (2k + 1) w < 1/19 and truncations of 2^-320 per step: 2^-316).
 *  - P = S/|x| in [2^-59, 1/38] (2^-314 absolute, 2^-255 relative); ln P by
 *    fx_ln (2^-187.4); D = C - ln P within 2^-187.3.
 *  - H + L = x^2/2 exactly; on the grid 2^q, q = t - 252 (H in [2^t,
 *    2^(t+1)), V < 2^(t+2)), H and L exact (H's ulp 2^(t-52), L a
 *    multiple of 2^(2k-1) >= 2^(t-106)), D truncated to the grid: V in
 *    2^q [N, N + 1) within 2^-187.3.  The ends N - E and N + 1 + E (E the
 *    error in units, at least 1) round alike or the case is counted. */
double far_accurate(double ax, bool *inconclusive)
{
    using namespace vrq_fixed;
    const uint64_t bits = to_bits(ax);
    const int E = static_cast<int>(bits >> 52) - 1023; /* 5 .. 57 */
    const uint64_t m = (bits & 0x000fffffffffffffULL) | 0x0010000000000000ULL;
    Fx rx, w, h, one, c;
    for (int k = 0; k < kL; ++k)
        rx[k] = 0;
    const int pos = 320 + 52 - E; /* 2^(52 - E): bit pos from the bottom */
    rx[kL - 1 - pos / 64] = 1ULL << (pos % 64);
    fx_scale(rx, 1, 0, m); /* 1/|x| */
    fx_mul(w, rx, rx);
    fx_set_int(one, 1);
    for (int k = 0; k < kL; ++k)
        h[k] = 0;
    for (int k = 35; k >= 0; --k) {
        const uint64_t odd = 2 * static_cast<uint64_t>(k) + 1;
        Fx t;
        sub_n<kL>(t, one, h);
        fx_mul(t, t, w);
        fx_scale(t, odd, 0, 1);
        fx_copy(h, t);
    }
    Fx S, P, D;
    sub_n<kL>(S, one, h);
    fx_mul(P, S, rx);
    fx_ln(D, P);
    fx_set_frac256(c, vrq::rounded::kC256);
    sub_n<kL>(D, c, D); /* D = C - ln P > 0 */
    const DD hh = vrq::dd::two_prod(ax, 0.5 * ax);
    const int t = static_cast<int>(to_bits(hh.hi) >> 52) - 1023;
    const int q = t - 252;
    uint64_t N[4], T[4];
    vrq::rounded::place(hh.hi, q, N);
    vrq::rounded::place(hh.lo, q, T);
    if (hh.lo >= 0)
        add_n<4>(N, N, T);
    else
        sub_n<4>(N, N, T);
    /* D 2^-q = D_fx 2^(-320 - q): the Fx shifted right by 320 + q >= 0 */
    {
        Fx d;
        fx_copy(d, D);
        int s = 320 + q; /* q >= 10 - 252 */
        while (s >= 64) {
            for (int k = kL - 1; k > 0; --k)
                d[k] = d[k - 1];
            d[0] = 0;
            s -= 64;
        }
        fx_shift(d, -s);
        const uint64_t dd4[4] = {d[2], d[3], d[4], d[5]};
        add_n<4>(N, N, dd4);
    }
    /* the error 2^-187.3 in units of 2^q, at least one */
    uint64_t err[4] = {0, 0, 0, 0};
    const int eu = -187 - q; /* 2^-187 2^-q = 2^eu units */
    if (eu <= 0) {
        err[3] = 2;
    } else {
        const int limb = eu / 64, bit = eu % 64;
        err[3 - limb] = 1ULL << bit;
        err[3] += 1;
    }
    uint64_t lo[4], hi[4];
    sub_n<4>(lo, N, err);
    add_n<4>(hi, N, err);
    const uint64_t one4[4] = {0, 0, 0, 1};
    add_n<4>(hi, hi, one4);
    /* RN(V) for V in (N, N + 1) 2^q: RN of the cell's midpoint (no boundary
     * lies strictly inside a cell of the grid) */
    uint64_t mid[4], two_n[4];
    add_n<4>(two_n, N, N);
    two_n[3] |= 1;
    for (int k = 0; k < 4; ++k)
        mid[k] = two_n[k];
    const double r = round_to_double(mid, q - 1);
    *inconclusive = round_to_double(lo, q) != round_to_double(hi, q);
    return -r;
}

/* The accurate path for a finite x < kCdfZeroFrom, |x| < kRuleFrom. */
[[gnu::noinline]] double log_cdf_accurate(double x, bool *inconclusive)
{
    const double ax = from_bits(to_bits(x) & kAbsMask);
    if (x > 0)
        return upper_accurate(ax, inconclusive);
    if (ax < kFarFrom)
        return lower_accurate(ax, inconclusive);
    return far_accurate(ax, inconclusive);
}

[[gnu::noinline]] double log_cdf_accurate_counted(double x)
{
    bool inconclusive = false;
    const double r = log_cdf_accurate(x, &inconclusive);
    if (inconclusive)
        VRQ_LOG_CDF_COUNT_ACCURATE();
    return r;
}

/* ---- the routine ---- */

template <class A>
[[gnu::always_inline]] inline double log_cdf_eval(double x)
{
    if (!(x < tb::kCdfZeroFrom)) [[unlikely]]
        return x >= tb::kCdfZeroFrom ? -0.0 : x + x; /* NaN quieted */
    const double ax = from_bits(to_bits(x) & kAbsMask);
    double r;
    if (ax < kFarFrom) {
        const DD p = A::two_prod(ax, tb::kInvSqrt2[0]);
        const double z1 = p.lo + ax * tb::kInvSqrt2[1];
        if (x > 0) {
            if (upper_try<A, true>(p.hi, z1, &r)) [[likely]]
                return r;
            VRQ_LOG_CDF_COUNT_FAST1();
            if (upper_try<A, false>(p.hi, z1, &r)) [[likely]]
                return r;
        } else {
            if (lower_try<A, true>(p.hi, z1, &r)) [[likely]]
                return r;
            VRQ_LOG_CDF_COUNT_FAST1();
            if (lower_try<A, false>(p.hi, z1, &r)) [[likely]]
                return r;
        }
        VRQ_LOG_CDF_COUNT_FAST();
        return log_cdf_accurate_counted(x);
    }
    if (x > 0) { /* kFarFrom <= x < kCdfZeroFrom */
        const DD p = A::two_prod(ax, tb::kInvSqrt2[0]);
        const double z1 = p.lo + ax * tb::kInvSqrt2[1];
        if (upper_try<A, false>(p.hi, z1, &r)) [[likely]]
            return r;
        VRQ_LOG_CDF_COUNT_FAST();
        return log_cdf_accurate_counted(x);
    }
    if (!(ax < kRuleFrom)) [[unlikely]]
        return far_rule(ax);
    if (far_try<A>(ax, &r)) [[likely]]
        return r;
    VRQ_LOG_CDF_COUNT_FAST();
    return log_cdf_accurate_counted(x);
}

VRQ_ROUNDED_INSTANCES(log_cdf)

} // namespace

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* path 1: the fused multiply-add instance (the caller checks the CPU), 0: without. */
extern "C" double vrq_test_norm_log_cdf(int path, double x) { return log_cdf_pick(path == 1, x); }
extern "C" double vrq_test_norm_log_sf(int path, double x) { return log_cdf_pick(path == 1, -x); }
/* The accurate path alone, for finite x < kCdfZeroFrom, |x| < 2^58;
 * *inconclusive as its own test says. */
extern "C" double vrq_test_norm_log_cdf_accurate(double x, int *inconclusive)
{
    bool inc = false;
    const double r = log_cdf_accurate(x, &inc);
    *inconclusive = inc ? 1 : 0;
    return r;
}
/* The fast path's approximation without FMA, level 1 (the core's first
 * level) or 2, for finite x < kCdfZeroFrom, |x| < kRuleFrom (the far tail
 * has one level): ln Phi(x) ~ 2^e (hi + lo) within err relative (e = 0 for
 * the absolute forms, then err is absolute: *relative says which). */
extern "C" void vrq_test_norm_log_cdf_fast(int level, double x, double *hi, double *lo, int *e, double *err,
                                           int *relative)
{
    using PA = vrq::rounded::PlainArith;
    const double ax = __builtin_fabs(x);
    *e = 0;
    *relative = 0;
    LogApprox f;
    if (!(ax < kFarFrom) && x < 0) {
        f = far_approx<PA>(ax);
        f.r.hi = -f.r.hi;
        f.r.lo = -f.r.lo;
    } else {
        const DD p = PA::two_prod(ax, tb::kInvSqrt2[0]);
        const double z1 = p.lo + ax * tb::kInvSqrt2[1];
        if (x > 0) {
            const UpperApprox u = level == 1 ? upper_approx<PA, true>(p.hi, z1) : upper_approx<PA, false>(p.hi, z1);
            if (u.series) {
                *hi = -u.hi;
                *lo = -u.lo;
                *e = u.e;
                *err = u.eps;
                *relative = 1;
                return;
            }
            f = u.a;
        } else {
            f = level == 1 ? lower_approx<PA, true>(p.hi, z1) : lower_approx<PA, false>(p.hi, z1);
        }
    }
    *hi = f.r.hi;
    *lo = f.r.lo;
    *err = f.err;
}
#else
extern "C" double vrq_norm_log_cdf(double x) { return log_cdf_pick(vrq::rounded::use_fma(), x); }
extern "C" double vrq_norm_log_sf(double x) { return log_cdf_pick(vrq::rounded::use_fma(), -x); }
#endif
