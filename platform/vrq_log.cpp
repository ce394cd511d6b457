/* vrq_log: ln x correctly rounded to nearest (ties to even) for every double.
 *
 * Method.  x = 2^e y with y in [0x1.6ap-1, 0x1.6ap+0) (subnormal x are first
 * scaled by 2^52).  The top 9 bits of y's significand select c ~ 1/y from a
 * 512-entry table; c has at most 10 significant bits and was chosen so that
 * z = c y - 1 is a double, which is computed exactly as an integer product
 * (no fused multiply-add needed); |z| <= 2^-9.  Then
 *     ln x = e ln 2 - ln c + log1p(z),
 * with e ln 2 and -ln c as double-doubles whose high parts are multiples of
 * 2^-42 (so their sum H is exact), and log1p(z) - z a polynomial of degree 6
 * (degree 7 where c = 1).  The fast path gives h + l with absolute error
 * below 2^-69.83, or, for x within 2^-9 of 1 (e = 0, c = 1), relative error
 * below 2^-69.55 with z^2 split exactly; derivations next to the code.  If
 * both ends of h + l -+ err round to the same double, that is the result.
 * Otherwise (on random inputs between never and once in 10^4 calls, a few
 * times in 10^3 for x within 2^-7 of 1) a second step with z^2 split exactly
 * and a two-level sum (absolute error below 2^-78.57, relative near 1)
 * tries again, and if that is inconclusive too (a few times in 10^5 calls
 * for x near 1, almost never elsewhere) the accurate path decides:
 * ln y = 2 atanh(u), u = (y-1)/(y+1), summed in 192-bit fixed point with u
 * normalised, relative error below 2^-185, far below the 2^-120 that the
 * hardest binary64 cases of log need, and rounded once.
 *
 * Only +, -, * of doubles (no fused multiply-add, no long double, no libm)
 * and integer arithmetic are used, so every compiler and target that honours
 * -ffp-contract=off gives the same bits. */
#include "platform/fp_guard.h"
#include "platform/log_fast_consts.h"
#include "platform/log_tables.h"
#include "platform/explog_fixed.h"
#include "platform/explog_fixed_consts.h"
#include "platform/log_steps.h"
#include <vrqwuerf/platform.h>

#include <bit>
#include <cstdint>

#if defined(VRQ_EXPLOG_TEST_HOOKS)
/* Test-only build (tests/platform compiles this file a second time with this
 * macro): the entry point is renamed, calls of the second step and of the
 * accurate path are counted and the paths can be called on their own.  The
 * library never defines it. */
extern "C" {
double vrq_test_log(double x);
unsigned long long vrq_test_log_second_calls = 0;
unsigned long long vrq_test_log_accurate_calls = 0;
}
#define VRQ_LOG_COUNT_SECOND() (++vrq_test_log_second_calls)
#define VRQ_LOG_COUNT_ACCURATE() (++vrq_test_log_accurate_calls)
#else
#define VRQ_LOG_COUNT_SECOND() ((void)0)
#define VRQ_LOG_COUNT_ACCURATE() ((void)0)
#endif

namespace {

using namespace vrq_log_tables;
using namespace log_fast_consts;
using namespace vrq_log_steps;
using std::int64_t;
using std::uint64_t;

/* The second step's error bounds (kErrSecond, kErrSecondRel, kErrTiny) are
 * in log_steps.h, derivation at log_second_core; the fast path's (kErrAbs,
 * kErrAbsOne, kErrRel) are in log_fast_consts.h with the reduction's kOff
 * and kLogOne; derivation at log_fast. */

inline double from_bits(uint64_t b) { return std::bit_cast<double>(b); }
inline uint64_t to_bits(double d) { return std::bit_cast<uint64_t>(d); }

/* The reduction x = 2^e y, z = c y - 1 exactly (Reduced, log_reduce,
 * c_is_one), the fast path (log_fast, derived below) and the second step
 * (log_second_core, log_second_err) are in platform/log_steps.h. */

/* ln(x) ~ h + l within err.  Roundings are bounded by half an ulp of the
 * binade of the result.
 *
 * c != 1 (|z| <= 2^-9.4301 by the table, and H = e kLn2Hi + l1 has |H| >=
 * 0.00195 > |z|):
 *  - z exact; H exact (both multiples of 2^-42 below 2^10); h + l0 = H + z
 *    exactly (fast two-sum).
 *  - p ~ log1p(z) - z = z^2 B(z): the fit 2^-72.78 (MPFR); z2 = RN(z^2)
 *    within 2^-72 (z^2 < 2^-18.86); the bracket B ~ -1/2 within 2^-52.99
 *    (two roundings of 2^-54, the inner terms 2^-65 and 2^-72.3);
 *    p = RN(z2 * B), |p| < 2^-19.86, rounded within 2^-73.  In units of
 *    2^-73: 1.001 (z2) + 2.21 (B) + 1 (p) = 4.21, and 1.16 for the fit.
 *  - m = RN(l2 + RN(e kLn2Lo)): 2^-86; the tables' own errors 2^-97 and
 *    1075 * 2^-102.01; RN(l0 + m): 2^-86.
 *  - l = RN((l0 + m) + p), |l| < 2^-19: 1 unit; the rounding of l -+ err in
 *    the test: 1 unit.
 *  Total 7.37 * 2^-73 < 2^-70.12.
 *
 * c = 1 and e != 0 (|z| <= 2^-9, H = e kLn2Hi, |H| >= ln 2): the same sum
 * with p = z2 (-1/2 + z q), q of degree 5 (fit 2^-82.52 absolute).  In units
 * of 2^-72: z2 within 1 (|z2| <= 2^-18, exact at 2^-18), q within 2^-53.99,
 * RN(z q) within 2^-62.4, the bracket within 2^-53.99, so p within
 * 0.5 + 1.007 + 1 = 2.51; l = RN((l0 + m) + p), |l| < 2^-18: 1; the test: 1.
 * Total 4.51 * 2^-72 < 2^-69.83.
 *
 * c = 1 and e = 0 (x within 2^-9 of 1): H = 0 and z = x - 1; computed as in
 * log_second_core (the same values, without its zero terms), whose bound for
 * that case is relative. */
/* log_fast itself is in platform/log_steps.h. */

/* The second step, run when the fast path's rounding test fails: z^2 split
 * exactly and a two-level sum, for every x.  ln x = H + z - z^2/2 + z^3 q(z)
 * + m with H = e kLn2Hi + l1 (exact), m ~ l2 + e ln(2)_lo, q of degree 5,
 * -z^2/2 = a + b with a = -zh^2/2 exact (zh = z rounded to 26 bits) and
 * b = -zl (z + zh)/2 (zl = z - zh exact, |zl| <= 2^-25 |z|, so |b| <=
 * 2^-25 z^2, relative error 2^-52); h1 + l1 = H + z and h + l2 = h1 + a
 * exactly (fast two-sums: |H| >= |z| or H = 0, and |h1| >= |a|).
 *  - H != 0 (|z| <= 2^-9): the fit 2^-82.52 (MPFR); tail = RN(RN(z2 z) q)
 *    with three roundings and q's own error (2^-52.4 relative): 2^-50.83 of
 *    |tail| < 2^-28.58, i.e. 2^-79.41; b within 2^-95; m within 2^-86;
 *    RN(b + tail) and RN(... + m), |.| < 2^-28.5: 2^-82 each; RN(l1 + l2):
 *    2^-105 |h|; l = RN(... + ...), |l| < 2^-28.4: 2^-82; the test: 2^-82;
 *    tables 2^-91.9.  In units of 2^-82: 0.70 + 5.99 + 0.06 + 2 + 1 + 1 +
 *    0.02 = 10.8, i.e. 2^-78.57 + 2^-105 |h|.
 *  - H = 0 (e = 0, c = 1, so m = 0): relative to |z|, the fit 2^-73.52
 *    (MPFR); the tail 2^-50.83 of |tail| < 2^-19.58 |z|, i.e. 2^-70.41;
 *    RN(b + tail), |.| < 2^-19.57 |z|: 2^-72.57; l = RN(l2 + ...): 2^-72.56;
 *    the test: 2^-72.5.  Total 10.84 * 2^-73 |z| = 2^-69.56 |z| <= 2^-69.55
 *    |h| (|z| <= (1 + 2^-9.9) |h|).  Where |z| < 2^-26 (x - 1 then often has
 *    few bits and ln x lies very close to a midpoint) the same terms are far
 *    smaller: the fit error is below 2^-55.52 |z|^3, the tail's 2^-50.83 *
 *    0.334 |z|^3, b's 2^-52 * 2^-25 z^2, RN(b + tail) (|.| < 2^-50.8 |z|),
 *    l and the test (|l| < 2^-50.5 |h|): in units of 2^-104 |z|, 0.09 + 0.76
 *    + 2 + 1.15 + 1.41 + 1.41 = 6.8, i.e. 2^-101.23 |h|.
 *  For x = 1 every term is zero, err = 0 and the result is +0. */
/* log_second_core and its bound log_second_err: platform/log_steps.h. */

/* Accurate path: ln x for positive finite x.
 *  - x = 2^e y with y = Y 2^-53 in [sqrt(2)/2, sqrt(2)); u = (Y - 2^53)/
 *    (Y + 2^53) = A/den * 2^-t with A/den in [1/2, 1), t >= 2, and
 *    U = floor(2^192 A/den) by long division: u is known with relative
 *    error below 2^-191.
 *  - w = u^2 = U^2 2^-384 2^-2t truncated to 192 bits (|w| <= 0.0295).
 *  - S - 1 = sum_{n>=1} w^n/(2n+1) by Horner up to the term n = N(t), with
 *    w^(N+1) below 2^-196: each step truncates once (< 2^-192) and adds a
 *    constant rounded to nearest (< 2^-193), errors damped by w: S is within
 *    2^-190.9.
 *  - ln y = 2 u S = P 2^(-191-t) with P = U + floor(U (S-1) / 2^192): relative
 *    error below 2^-189.
 *  - e != 0: e ln 2 (ln 2 to 256 bits, truncated to 192 fraction bits) plus
 *    or minus ln y aligned to 192 fraction bits (truncation < 2^-192):
 *    absolute error below 2^-190 on a result of magnitude >= 0.34.
 *  Either way the relative error is below 2^-185; one rounding at the end. */
double log_accurate(double x)
{
    using namespace vrq_fixed;
    uint64_t bits = to_bits(x);
    int E = static_cast<int>(bits >> 52) - 1023; /* x > 0 */
    uint64_t M;
    if ((bits >> 52) == 0) { /* subnormal */
        const int lz = std::countl_zero(bits) - 11;  /* shift to bring the msb to bit 52 */
        M = bits << lz;
        E = -1022 - lz;
    } else {
        M = (bits & 0x000fffffffffffffULL) | 0x0010000000000000ULL;
    }
    /* x = M 2^(E-52), 2^52 <= M < 2^53 */
    int e;
    uint64_t Y; /* y = Y 2^-53 */
    if (M > 0x16a09e667f3bccULL) { /* M 2^-52 > sqrt(2) */
        e = E + 1;
        Y = M;
    } else {
        e = E;
        Y = M << 1;
    }
    const uint64_t one = 0x20000000000000ULL; /* 2^53 */
    const bool ylt1 = Y < one;
    const uint64_t num = ylt1 ? one - Y : Y - one;
    const uint64_t den = Y + one;

    u64 P[4] = {0, 0, 0, 0}; /* P 2^(-191-t) = |ln y| */
    int t = 0;
    if (num != 0) {
        t = log_atanh_fixed(num, den, P);
    }

    if (e == 0) {
        if (num == 0) /* x = 1 (the fast path never sends it here) */
            return 0.0;
        const double m = round_to_double(P, -191 - t);
        return ylt1 ? -m : m;
    }

    /* |e| ln 2 with 192 fraction bits */
    const u64 ea = static_cast<u64>(e < 0 ? -e : e);
    u64 EL[4];
    mul_ln2(ea, EL);
    /* |ln y| with 192 fraction bits: P 2^(1-t), i.e. P shifted right by
     * t - 1 >= 1 (below 2^191, so the integer limb ends up zero) */
    u64 LY[4] = {0, 0, 0, 0};
    if (num != 0)
        shr_n<4>(LY, P, t - 1);
    u64 R[4];
    const bool same_sign = (e > 0) == !ylt1;
    if (same_sign)
        add_n<4>(R, EL, LY);
    else
        sub_n<4>(R, EL, LY);
    const double m = round_to_double(R, -192);
    return e < 0 ? -m : m;
}

/* After a failed rounding test: the second step, then the accurate path. */
[[gnu::noinline]] double log_retry(uint64_t ix, int64_t eadj)
{
    VRQ_LOG_COUNT_SECOND();
    const Reduced R = log_reduce(ix, eadj);
    double h, l;
    log_second_core(R, h, l);
    const double err = log_second_err(R, h);
    const double u = h + (l - err), v = h + (l + err);
    if (u == v)
        return u;
    VRQ_LOG_COUNT_ACCURATE();
    /* the argument itself: ix is x 2^-eadj, exactly (eadj = -52 scales a
     * subnormal x back) */
    const double x = eadj == 0 ? from_bits(ix) : from_bits(ix) * 0x1p-52;
    return log_accurate(x);
}

[[gnu::always_inline]] inline double log_normal(uint64_t ix, int64_t eadj)
{
    const Reduced R = log_reduce(ix, eadj);
    double h, l, err;
    log_fast(R, h, l, err);
    const double u = h + (l - err), v = h + (l + err);
    if (u == v) [[likely]]
        return u;
    return log_retry(ix, eadj);
}

/* x <= 0, subnormal, infinite or NaN. */
[[gnu::noinline]] double log_special(double x)
{
    const uint64_t ix = to_bits(x);
    const uint64_t ax = ix & 0x7fffffffffffffffULL;
    if (ax > 0x7ff0000000000000ULL)
        return x + x; /* NaN, quieted */
    if (ax == 0)
        return from_bits(0xfff0000000000000ULL); /* -inf */
    if (ix >> 63)
        return from_bits(0x7ff8000000000000ULL); /* x < 0: NaN */
    if (ix == 0x7ff0000000000000ULL)
        return x; /* +inf */
    /* positive subnormal: x 2^52 is normal and exact */
    return log_normal(to_bits(x * 0x1p52), -52);
}

/* ln x, correctly rounded: the body of vrq_log (and of the test build's
 * vrq_test_log). */
inline double log_entry(double x)
{
    const uint64_t ix = to_bits(x);
    /* x negative, zero, subnormal, infinite or NaN */
    if ((ix >> 52) - 1 >= 0x7fe) [[unlikely]]
        return log_special(x);
    return log_normal(ix, 0);
}

} // namespace

#if defined(VRQ_EXPLOG_TEST_HOOKS)
extern "C" double vrq_test_log(double x) { return log_entry(x); }
extern "C" double vrq_test_log_accurate(double x) { return log_accurate(x); }

/* The fast path's and the second step's approximations for a positive
 * normal x: ln x ~ h + l within err. */
extern "C" void vrq_test_log_fast(double x, double *h, double *l, double *err)
{
    log_fast(log_reduce(to_bits(x), 0), *h, *l, *err);
}
extern "C" void vrq_test_log_second(double x, double *h, double *l, double *err)
{
    const Reduced R = log_reduce(to_bits(x), 0);
    log_second_core(R, *h, *l);
    *err = log_second_err(R, *h);
}
#else
extern "C" double vrq_log(double x) { return log_entry(x); }
#endif
