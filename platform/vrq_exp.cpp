/* vrq_exp: e^x correctly rounded to nearest (ties to even) for every double.
 *
 * Method.  k = round(512 x/ln 2) = 512 e + j, and the table gives tau_j,
 * 2^(j/512) rounded to 26 bits, with delta_j ~ ln(tau_j) - j ln(2)/512, so
 *     e^x = 2^e tau_j e^r,   r = x - k ln(2)/512 - delta_j,   |r| < 2^-10.52.
 * r is kept as r1 + s, r1 = x - k (ln(2)/512)_hi rounded to a multiple of
 * 2^-27: then tau*r1 and hi = tau + tau*r1 are exact, and e^x 2^-e = hi + lo
 * with lo = tau (s + e^r - 1 - r), e^r - 1 - r a polynomial of degree 5
 * evaluated in double.
 * The relative error of hi + lo is below 2^-71.84 (derivation next to the
 * code); if both ends of hi + lo -+ 2^-70.41 round to the same double, that
 * double is RN(2^-e e^x) and the result is it times 2^e.  Otherwise (on
 * random inputs a few times in 10^6 calls) the accurate path decides: 192-bit
 * fixed-point arithmetic, relative error below 2^-185, far below the 2^-120
 * that the hardest binary64 cases of exp need, then one rounding of the
 * fixed-point value (which also gives correct subnormal results).
 *
 * Results below 2^-1022 are rounded at the subnormal quantum directly (no
 * double rounding): the fast path rounds 1 + 2^(e+1022) (hi + lo), whose
 * quantum is the subnormal one, and the accurate path rounds once at 2^-1074.
 *
 * Only +, -, * of doubles (no fused multiply-add, no long double, no libm)
 * and integer arithmetic are used, so every compiler and target that honours
 * -ffp-contract=off gives the same bits. */
#include "platform/fp_guard.h"
#include "platform/exp_fast_consts.h"
#include "platform/exp_tables.h"
#include "platform/explog_fixed.h"
#include "platform/explog_fixed_consts.h"
#include <vrqwuerf/platform.h>

#include <bit>
#include <cstdint>

#if defined(VRQ_EXPLOG_TEST_HOOKS)
/* Test-only build (tests/platform compiles this file a second time with this
 * macro): the entry point is renamed, calls of the accurate path are counted
 * and both paths can be called on their own.  The library never defines it. */
extern "C" {
double vrq_test_exp(double x);
unsigned long long vrq_test_exp_accurate_calls = 0;
}
#define VRQ_EXP_COUNT_ACCURATE() (++vrq_test_exp_accurate_calls)
#else
#define VRQ_EXP_COUNT_ACCURATE() ((void)0)
#endif

namespace {

using namespace vrq_exp_tables;
using std::int64_t;
using std::uint64_t;

using exp_fast_consts::kFastErr; /* derivation at exp_fast */
using exp_fast_consts::kFastK;
using exp_fast_consts::kShift;
using exp_fast_consts::kSplit27;

/* Largest x with RN(e^x) finite: e^x < 2^1024 - 2^970 for x <= kMaxFinite
 * and not for its successor (MPFR). */
constexpr double kMaxFinite = 0x1.62e42fefa39efp+9;
/* e^x < 2^-1075 (rounds to +0) for x <= kMaxZero, e^x > 2^-1075 (rounds to
 * 2^-1074 or more) for its successor -0x1.74910d52d3051p+9 (MPFR). */
constexpr double kMaxZero = -0x1.74910d52d3052p+9;

inline double from_bits(uint64_t b) { return std::bit_cast<double>(b); }
inline uint64_t to_bits(double d) { return std::bit_cast<uint64_t>(d); }

/* e^x ~ 2^e (hi + lo), e = k >> 9, for |x| < 746.  Roundings are bounded by
 * half an ulp of the binade of the result.  Errors relative to tau (1 <=
 * tau < 2, y = 2^-e e^x = tau e^r >= 0.99932 tau), in units of 2^-76:
 *  - k = round(x * kInvLn2N) has |x 512/ln 2 - k| <= 1/2 + 2^-33.9 and
 *    |k| < 2^19.07; with |delta| < 2^-26.09, |r| <= a = 2^-10.52874.
 *  - r0 = x - k*kLn2NHi is exact (k*kLn2NHi: 20 + 29 bits; Sterbenz for
 *    k != 0).  t = RN(k*kLn2NLo), |t| < 2^-24.4, and d = RN(t + delta),
 *    |d| < 2^-24.01: 2^-78 each; delta's own error 2^-80.01; k times the rest
 *    of ln(2)/512, 2^-79.22.  So r = r0 - d + er, |er| < 2^-76.58: 0.67.
 *  - r1 = r0 rounded to a multiple of 2^-27 (|r1| < 2^-10.5, 17 bits),
 *    r2 = r0 - r1 exact (|r2| <= 2^-28): hi = tau + tau*r1 is exact (a
 *    multiple of 2^-52 below 2), and y = hi + tau (r2 - d + er + Q(r)) with
 *    Q(r) = e^r - 1 - r.
 *  - q ~ Q(r): the fit 2^-75.02 (MPFR) on |r| <= 2^-10.5287; rh = RN(r0 - d)
 *    is off r by 2^-64 + 2^-76.58 and |Q'| < 2^-10.52: 2^-74.5; evaluation:
 *    rr = RN(rh^2) (2^-75), the bracket ~1/2 within 2^-52.99, q = RN(rr *
 *    bracket) (2^-76): 2^-73.45.  In all 1.97 + 2.83 + 5.86 = 10.66.
 *  - s1 = RN(RN(r2 - d) + q): 2^-77 + 2^-75 (|s1| < 2^-21.7): 2.5.
 *  - lo = RN(tau * s1), |lo| < 2^-20.7: 2^-74 absolute: 4.
 *  Total 17.83 units relative to tau, 17.84 relative to y (2^-71.84); the
 *  rounding of lo -+ err in the test adds 2^-74 (4 units): 21.85 units,
 *  2^-71.55 relative, 2^-70.55 absolute as y < 2. */
[[gnu::always_inline]] inline void exp_fast(double x, double &hi, double &lo, int64_t &k)
{
    const double kd0 = x * kInvLn2N + kShift;
    k = static_cast<int64_t>(to_bits(kd0) - to_bits(kShift));
    const double kd = kd0 - kShift;               /* k, exactly (|k| < 2^51) */
    const ExpEntry &T = kExpT[k & 511];
    const double r0 = x - kd * kLn2NHi;           /* exact */
    const double d = kd * kLn2NLo + T.delta;
    const double rh = r0 - d;                     /* r within 2^-64 */
    const double r1 = (r0 + kSplit27) - kSplit27; /* multiple of 2^-27 */
    const double r2 = r0 - r1;                    /* exact */
    const double rr = rh * rh;
    const double q = rr * ((kExpC2 + rh * kExpC3) + rr * (kExpC4 + rh * kExpC5));
    hi = T.tau + T.tau * r1; /* exact */
    lo = T.tau * ((r2 - d) + q);
}

/* 2^e as a double, -1022 <= e <= 1023. */
inline double pow2(int64_t e) { return from_bits(static_cast<uint64_t>(e + 1023) << 52); }

/* Accurate path: e^x for |x| < 746, with 192-bit fixed point.
 *  - |x| < 2^-54: e^x lies in (1 - 2^-54, 1 + 2^-53), so RN(e^x) = 1 = RN(1 + x).
 *  - X = |x| 2^192 is an exact integer (x is now a multiple of 2^-106).
 *  - k = floor(x/ln 2) and r = x - k ln 2 in [0, ln 2): k ln 2 from ln 2 to
 *    256 bits (error <= 1076 * 2^-257) truncated to 192 fraction bits
 *    (< 2^-192); an adjustment of k by one adds or subtracts ln 2 to 192 bits
 *    (< 2^-192 more).  |r error| < 2^-190.
 *  - f = e^r - 1 = r + r^2 g(r), g = sum_{n>=2} r^(n-2)/n!, by Horner to the
 *    term n = 42; every step truncates once (< 2^-192) and adds a constant
 *    rounded to nearest (< 2^-193); the errors are damped by r < 0.7, so
 *    g is within 2^-190.2 and f within 2^-189; the neglected tail
 *    sum_{n>42} r^n/n! is below 2^-197; the error on r moves f by less than
 *    2 * 2^-190.  In total 1 + f is within 2^-188 of e^r (relative error
 *    below 2^-188).
 *  - 2^k (1 + f) is then rounded once by round_to_double. */
double exp_accurate(double x)
{
    using namespace vrq_fixed;
    const uint64_t bits = to_bits(x);
    if ((bits & 0x7fffffffffffffffULL) < 0x3c90000000000000ULL)
        return 1.0 + x;
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const uint64_t mx = (bits & 0x000fffffffffffffULL) | 0x0010000000000000ULL;
    const int shift = biased - 1075 + 192; /* X = mx << shift, 86 <= shift <= 149 */

    u64 X[4]; /* integer limb, then three fraction limbs */
    {
        const int limb = shift / 64, sh = shift % 64;
        u64 w[4] = {0, 0, 0, 0}; /* little-endian */
        w[limb] = mx << sh;
        if (sh != 0 && limb + 1 < 4)
            w[limb + 1] = mx >> (64 - sh);
        X[0] = w[3];
        X[1] = w[2];
        X[2] = w[1];
        X[3] = w[0];
    }

    /* ln 2 to 192 fraction bits (truncated), as a 4-limb fixed-point number. */
    const u64 ln2[4] = {0, kLn2_256[0], kLn2_256[1], kLn2_256[2]};

    const double ax = negative ? -x : x;
    int64_t k;
    u64 R[4];
    if (!negative) {
        /* k = floor(x/ln 2), R = X - k ln 2 */
        u64 kk = static_cast<u64>(ax * 0x1.71547652b82fep+0);
        u64 KL[4];
        mul_ln2(kk, KL); /* |k| ln 2 with 192 fraction bits, truncated */
        if (sub_n<4>(R, X, KL)) { /* k one too large */
            --kk;
            add_n<4>(R, R, ln2);
        }
        while (cmp_n<4>(R, ln2) >= 0) {
            ++kk;
            sub_n<4>(R, R, ln2);
        }
        k = static_cast<int64_t>(kk);
    } else {
        /* k = -ceil(|x|/ln 2), R = |k| ln 2 - X */
        u64 kk = static_cast<u64>(ax * 0x1.71547652b82fep+0) + 1;
        u64 KL[4];
        mul_ln2(kk, KL);
        while (sub_n<4>(R, KL, X)) { /* |k| too small */
            ++kk;
            mul_ln2(kk, KL);
        }
        while (cmp_n<4>(R, ln2) >= 0) {
            --kk;
            sub_n<4>(R, R, ln2);
        }
        k = -static_cast<int64_t>(kk);
    }
    /* now 0 <= R < ln 2, so R[0] = 0 and r = (R[1], R[2], R[3]) */
    const u64 r[3] = {R[1], R[2], R[3]};

    u64 M[4];
    exp_series_fixed(r, M);

    return round_to_double(M, static_cast<int>(k) - 192);
}

/* |x| >= 706.7, infinities and NaN. */
[[gnu::noinline]] double exp_special(double x)
{
    const uint64_t ax = to_bits(x) & 0x7fffffffffffffffULL;
    if (ax >= 0x7ff0000000000000ULL) {
        if (ax > 0x7ff0000000000000ULL)
            return x + x; /* NaN, quieted */
        return x > 0 ? x : 0.0;
    }
    if (x > kMaxFinite)
        return from_bits(0x7ff0000000000000ULL);
    if (x <= kMaxZero)
        return 0.0;

    double hi, lo;
    int64_t k;
    exp_fast(x, hi, lo, k);
    const int64_t e = k >> 9;
    const double err = kFastErr;
    if (e < -1022 || (e == -1022 && hi + lo < 1.0)) {
        /* Subnormal result.  With s = 2^(e+1022), V = s (hi + lo) < 1 and the
         * result is RN_sub(2^-1022 V) = 2^-1022 (RN(1 + V) - 1): in [1, 2)
         * the quantum 2^-52 of RN(1 + V) is the subnormal quantum, and ties
         * go to even in both.  (1 + V) is formed as a + c with a = RN(1 + Vh)
         * and b = (1 - a) + Vh exact (fast two-sum), c = RN(b + Vl).  Error
         * bound: s err (the fast path) plus the roundings of c and of c -+ E,
         * |c| < 2^-19, 2^-73 each, so E = s err + 2^-72 is safe. */
        const double s = pow2(e + 1022);
        const double vh = hi * s, vl = lo * s; /* exact */
        const double a = 1.0 + vh;
        const double b = (1.0 - a) + vh;
        const double c = b + vl;
        const double E = err * s + 0x1p-72;
        const double u = a + (c - E), v = a + (c + E);
        if (u == v)
            return (u - 1.0) * 0x1p-1022; /* exact */
    } else {
        const double u = hi + (lo - err), v = hi + (lo + err);
        if (u == v) {
            if (e > 1023) /* e = 1024: then u < 1 since x <= kMaxFinite */
                return (u * 0x1p1023) * 2.0;
            return u * pow2(e);
        }
    }
    VRQ_EXP_COUNT_ACCURATE();
    return exp_accurate(x);
}

/* e^x, correctly rounded: the body of vrq_exp (and of the test build's
 * vrq_test_exp). */
inline double exp_entry(double x)
{
    double hi, lo;
    int64_t k;
    exp_fast(x, hi, lo, k);
    /* |k| <= kFastK means |x| < 706.7: a normal result 2^e y with |e| <=
     * 1020 and 0.9993 < y < 2.  Every other x, NaN and infinities included,
     * gives a k outside that range (k is then 2^51 or more in magnitude, or
     * garbage of that size) and goes to exp_special, which starts again from
     * x. */
    if (static_cast<uint64_t>(k + kFastK) > static_cast<uint64_t>(2 * kFastK)) [[unlikely]]
        return exp_special(x);
    const double u = hi + (lo - kFastErr), v = hi + (lo + kFastErr);
    if (u == v) [[likely]]
        return u * pow2(k >> 9);
    VRQ_EXP_COUNT_ACCURATE();
    return exp_accurate(x);
}

} // namespace

#if defined(VRQ_EXPLOG_TEST_HOOKS)
extern "C" double vrq_test_exp(double x) { return exp_entry(x); }
extern "C" double vrq_test_exp_accurate(double x) { return exp_accurate(x); }

/* The fast path's approximation: e^x ~ 2^e (hi + lo), |x| < 746. */
extern "C" void vrq_test_exp_fast(double x, double *hi, double *lo, int *e)
{
    int64_t k;
    exp_fast(x, *hi, *lo, k);
    *e = static_cast<int>(k >> 9);
}
#else
extern "C" double vrq_exp(double x) { return exp_entry(x); }
#endif
