/* vrq_erf: erf(x) correctly rounded to nearest (ties to even) for every
 * double, subnormal results included.
 *
 * Method (Ziv: a fast path with a rounding test, an accurate path where the
 * test cannot decide).  erf is odd: the routine works on ax = |x| and gives
 * the result the sign of x (rounding to nearest is symmetric).
 *  - ax >= kErfOneFrom = 5.9215871957945...: erfc(ax) <= 2^-54, so erf(ax)
 *    lies above the midpoint 1 - 2^-54 and rounds to 1 (below it, erf <
 *    1 - 2^-54: the fast path decides).
 *  - 2^-900 <= ax < 1/8: erf = ax S(u), u = ax^2 = uh + ul (exact product),
 *    S(u) = sum_{n<=8} s_n u^n, s_n = (2/sqrt pi)(-1)^n/(n!(2n+1)); s_3..s_8
 *    by Horner in double on uh, s_2, s_1, s_0 by double-double steps that
 *    multiply by uh + ul; then ax S as an exact product plus ax S_lo.
 *  - 1/8 <= ax < kErfOneFrom: the interval i/16 <= ax < (i+1)/16, t = ax -
 *    x0 (exact by Sterbenz's lemma), x0 = (i + 1/2)/16, |t| <= 1/32, and the
 *    Taylor polynomial of erf at x0 of degree 13: a_13..a_4 by Horner in
 *    double, a_3..a_0 by double-double steps (a_n stored as hi + lo).
 *  - On the tables a first, cheaper evaluation (erf_fast1: a_2..a_13 in
 *    double, relative error below 2^-59.94) with its own rounding test
 *    decides most arguments (all but about 2 in 100 in the tests); where it
 *    cannot, the double-double evaluation below follows.
 *  - The relative error of the fast path's hi + lo is below 2^-72.84
 *    (tables; 2^-73.90 for ax < 1/8).  The generator tools/gen/gen_erf_table.py
 *    derives it operation by operation: the approximation error (Taylor
 *    remainder bounded by its convergent tail, plus the stored coefficients'
 *    rounding) and each rounding of the scheme below (mul then add counted
 *    as two roundings, which covers the fused instance's one), with the
 *    magnitudes bounded over each interval, relative to the least |erf| on
 *    it.  The rounding test: err = hi kErfFastEps, kErfFastEps = 2^-72.678
 *    (bound + 2^-103: RN(lo -+ err) moves by at most 2^-105 hi, the product
 *    hi kErfFastEps loses 2^-53 of itself); if hi + (lo - err) and
 *    hi + (lo + err) round alike, the true value rounds to the same double
 *    (monotonicity of RN).
 *  - Otherwise, and for 0 < ax < 2^-900 (where the products would lose bits
 *    in the subnormal range), the accurate path (erf_accurate below): the
 *    series S(u) = sum (-u)^n/(n!(2n+1)) in 384-bit fixed point, times
 *    2/sqrt(pi) to 320 bits, times the significand of ax, rounded once
 *    (subnormal results too); relative error below 2^-187; its own rounding
 *    test counted by a test build (never failed).
 *
 * Edges: erf(+-0) = +-0, erf(+-inf) = +-1, NaN gives NaN (quiet).  No
 * invalid, divide-by-zero or overflow flag.
 *
 * Accuracy: correctly rounded; 0 misrounded among the arguments of
 * tests/rounded (sweep, probes, accurate path alone) checked with MPFR.
 *
 * References: A. Ziv, ACM TOMS 17 (1991) 410-423; T. J. Dekker, Numer.
 * Math. 18 (1971) 224-242; Abramowitz and Stegun 7.1.5 (the series). */
#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "platform/explog_fixed.h"
#include "rounded/erf_core.h"
#include "rounded/erfc_core.h"
#include "rounded/erf_table.h"
#include "rounded/fast_consts.h"
#include <vrqwuerf/rounded.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
extern "C" {
unsigned long long vrq_test_erf_fast1_fails = 0;
unsigned long long vrq_test_erf_fast_fails = 0;
unsigned long long vrq_test_erf_accurate_fails = 0;
}
#define VRQ_ERF_COUNT_FAST1() (++vrq_test_erf_fast1_fails)
#define VRQ_ERF_COUNT_FAST() (++vrq_test_erf_fast_fails)
#define VRQ_ERF_COUNT_ACCURATE() (++vrq_test_erf_accurate_fails)
#else
#define VRQ_ERF_COUNT_FAST1() ((void)0)
#define VRQ_ERF_COUNT_FAST() ((void)0)
#define VRQ_ERF_COUNT_ACCURATE() ((void)0)
#endif

namespace {

using vrq::dd::DD;
using std::uint64_t;
using u128 = unsigned __int128;
namespace tb = vrq::rounded::erf_table;
using vrq::rounded::erf_core::erf_fast;
using vrq::rounded::erf_core::erf_fast1;

using vrq::rounded::from_bits;
using vrq::rounded::to_bits;

constexpr uint64_t kSignMask = 0x8000000000000000ULL;
/* 0 < |x| below kErfAccurateBelow: the accurate path; |x| below
 * kErfSmallBelow: erf_fast's series alone (rounded/fast_consts.h, shared
 * with the array lanes). */
using vrq::rounded::kErfAccurateBelow;
using vrq::rounded::kErfSmallBelow;

/* ---- accurate path: fixed point with 6 limbs of 64 bits, most
 * significant first, the first limb the integer part (320 fraction bits).
 * Arithmetic is modulo 2^384 (the alternating sum may pass below zero). */
constexpr int kL = 6;

/* r = floor(a m 2^-s) for a 128-bit m, s >= 0; the caller knows the result
 * is below 2^384. */
inline void mul_u128_shr(uint64_t *r, const uint64_t *a, u128 m, int s)
{
    uint64_t p[kL + 2] = {}; /* a m, most significant first */
    const uint64_t mlo = static_cast<uint64_t>(m), mhi = static_cast<uint64_t>(m >> 64);
    for (int half = 0; half < 2; ++half) {
        const uint64_t mm = half == 0 ? mlo : mhi;
        u128 carry = 0;
        for (int k = kL - 1; k >= 0; --k) {
            const int pos = k + 2 - half; /* limb index of the product */
            const u128 t = static_cast<u128>(a[k]) * mm + p[pos] + carry;
            p[pos] = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
        for (int pos = 1 - half; carry != 0 && pos >= 0; --pos) {
            const u128 t = static_cast<u128>(p[pos]) + carry;
            p[pos] = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
    }
    const int limbs = s / 64, bits = s % 64;
    for (int k = kL - 1; k >= 0; --k) {
        const int src = k + 2 - limbs; /* the limb of p that lands on r[k] */
        uint64_t v = 0;
        if (src >= 0 && src < kL + 2) {
            v = p[src] >> bits;
            if (bits != 0 && src >= 1)
                v |= p[src - 1] << (64 - bits);
        }
        r[k] = v;
    }
}

/* a = floor(a / d) */
inline void div_small(uint64_t *a, uint64_t d)
{
    u128 rem = 0;
    for (int k = 0; k < kL; ++k) {
        const u128 cur = (rem << 64) | a[k];
        a[k] = static_cast<uint64_t>(cur / d);
        rem = cur % d;
    }
}

inline bool is_zero(const uint64_t *a)
{
    uint64_t o = 0;
    for (int k = 0; k < kL; ++k)
        o |= a[k];
    return o == 0;
}

/* r = floor(a b 2^-320) for a, b < 2^(64 + 320) with the product below
 * 2^384 2^320. */
inline void mul_fixed(uint64_t *r, const uint64_t *a, const uint64_t *b)
{
    uint64_t p[2 * kL] = {};
    for (int i = kL - 1; i >= 0; --i) {
        u128 carry = 0;
        for (int j = kL - 1; j >= 0; --j) {
            const u128 t = static_cast<u128>(a[i]) * b[j] + p[i + j + 1] + carry;
            p[i + j + 1] = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
        p[i] = static_cast<uint64_t>(carry);
    }
    /* p has 640 fraction bits: drop the last 5 limbs, p[0] is zero */
    for (int k = 0; k < kL; ++k)
        r[k] = p[k + 1];
}

/* RN(erf(x)) for finite x with 0 < |x| < kErfOneFrom.
 *  - ax = m 2^q (m < 2^53 an integer, q <= -50), u = ax^2 = m^2 2^(2q).
 *  - T_0 = 1, T_n = floor(floor(T_{n-1} m^2 2^(2q)) / n): T_n ~ u^n/n!,
 *    each step truncates twice (2 units of 2^-320), and an error d_{n-1}
 *    on T_{n-1} becomes d_{n-1} u/n: d_n <= 2 sum_{k<=n} u^(n-k) k!/n!,
 *    and sum_n d_n <= 2 (N + 1) e^u units for N terms.  The terms
 *    floor(T_n/(2n+1)) add one unit each.  With N <= 400 and u < 35.07
 *    (e^u < 2^50.6): below 2^60.8 units, 2^-259.2 absolute on the sum S.
 *  - The loop ends when T_n is zero and n > 2u: the true rest is below
 *    (d_n + 1) 2 units, inside the bound above.
 *  - S = erf(ax)/(c ax) >= 0.1497 (ax < 5.93): relative error < 2^-256.4.
 *    P = floor(S c 2^320) with c = 2/sqrt(pi) truncated at 2^-320: 2^-316
 *    relative more, and P's own truncation 2^-317.  R = P m is exact, and
 *    M = floor(R 2^-128) its top 256 bits: erf(ax) ~ M 2^(q - 192).
 *  - R < 2^374, so M < 2^246 and the relative errors above are below one
 *    unit of M; with M's truncation, |M - erf(ax) 2^(192 - q)| < 3 units.
 *    M >= 2^189 (P >= 2^317, m >= 1): the relative error is below 2^-187
 *    even for subnormal ax (2^-241 for normal ax).
 *  - Rounding test: M - kErrUnits and M + kErrUnits + 1 round alike
 *    (kErrUnits = 1024, far above the 3 units). */
[[gnu::noinline]] double erf_accurate(double x)
{
    using namespace vrq_fixed;
    const uint64_t bits = to_bits(x) & ~kSignMask;
    const int biased = static_cast<int>(bits >> 52);
    const uint64_t m = (bits & 0x000fffffffffffffULL) | (biased != 0 ? 0x0010000000000000ULL : 0);
    const int q = (biased != 0 ? biased : 1) - 1075;
    const double ax = from_bits(bits);
    const double u_approx = ax * ax;
    const u128 m2 = static_cast<u128>(m) * m;

    uint64_t T[kL] = {1, 0, 0, 0, 0, 0};
    uint64_t S[kL] = {1, 0, 0, 0, 0, 0};
    uint64_t term[kL];
    const int shift = -2 * q; /* >= 100 */
    for (uint64_t n = 1; n <= 400; ++n) {
        if (shift >= 64 * (kL + 2))
            T[0] = T[1] = T[2] = T[3] = T[4] = T[5] = 0;
        else
            mul_u128_shr(T, T, m2, shift);
        div_small(T, n);
        if (is_zero(T) && static_cast<double>(n) > 2.0 * u_approx)
            break;
        for (int k = 0; k < kL; ++k)
            term[k] = T[k];
        div_small(term, 2 * n + 1);
        if (n & 1)
            sub_n<kL>(S, S, term);
        else
            add_n<kL>(S, S, term);
    }
    uint64_t P[kL];
    mul_fixed(P, S, tb::kTwoOverSqrtPi320);
    /* R = P m: at most 6 significant limbs (P < 2^321, m < 2^53) */
    uint64_t R[kL + 1];
    u128 carry = 0;
    for (int k = kL - 1; k >= 0; --k) {
        const u128 t = static_cast<u128>(P[k]) * m + carry;
        R[k + 1] = static_cast<uint64_t>(t);
        carry = t >> 64;
    }
    R[0] = static_cast<uint64_t>(carry);
    const uint64_t M[4] = {R[1], R[2], R[3], R[4]}; /* R[0] = 0 */
    const int e = q - 320 + 128;

    constexpr uint64_t kErrUnits = 1024;
    const uint64_t err[4] = {0, 0, 0, kErrUnits};
    const uint64_t err1[4] = {0, 0, 0, kErrUnits + 1};
    uint64_t Mlo[4], Mhi[4];
    sub_n<4>(Mlo, M, err);
    add_n<4>(Mhi, M, err1);
    double r = round_to_double(M, e);
    if (round_to_double(Mlo, e) != round_to_double(Mhi, e))
        VRQ_ERF_COUNT_ACCURATE();
    if (x < 0)
        r = -r;
    return r;
}

/* ---- the accurate path at an argument given as parts (erf_core.h). */

} // namespace

namespace vrq::rounded::erf_core {
inline namespace VRQ_ROUNDED_BUILD_NS {

/* X = erf(z) 2^320 for z = parts[0] + ... + parts[n-1] in [2^-300, sqrt 2),
 * n <= 16.  Units u = 2^-320; every quantity below is non-negative but the
 * partial sums of the alternating series (modulo 2^384).
 *  - Z: the parts placed, each truncated (one unit each): |Z - z| <= 16 u,
 *    so |erf(Z) - erf(z)| <= (2/sqrt pi) 16 u < 19 u.  Below, the value
 *    computed is erf(Z) = c Z s(Z^2), c = 2/sqrt pi, s(v) = sum_k (-v)^k /
 *    (k! (2k + 1)).
 *  - U = Z^2 truncated (mul_fixed): Z^2 - u < U <= Z^2 <= 2.
 *  - T_0 = 1, T_k = floor(floor(T_(k-1) U)/k) against t_k = Z^(2k)/k!:
 *    d_k = |T_k - t_k| <= (U/k) d_(k-1) + t_(k-1)/k + 2 (U's error times
 *    T_(k-1), the two truncations), so sum_k d_k <= e^U (e^U + 2N) <= 1830
 *    units for the N <= 120 terms (e^2 = 7.39).
 *  - The loop stops at the first k > 2U with T_k = 0: then t_k <= d_k and
 *    the later true terms fall by U/(k + 1) < 1/2 each, so the omitted rest
 *    is below 2 d_k <= 3660 units; each term's division by 2k + 1 truncates
 *    once (120 units).  |S - s(Z^2)| <= 1830 + 3660 + 120 = 5610 units.
 *  - P = floor(S c') with c' = c truncated to 2^-320 (below c by < u, S <=
 *    1): |P - c s| <= 1.13 5610 + 2 < 6343 units; X = floor(P Z): |X - erf(Z)|
 *    <= sqrt 2 6343 + 1 < 8972 units; with Z's 19: 8991 < kErfFixedErrUnits
 *    = 16384. */
void erf_fixed(const double *parts, int n, uint64_t X[6])
{
    using namespace vrq_fixed;
    uint64_t Z[kL] = {0, 0, 0, 0, 0, 0};
    for (int k = 0; k < n; ++k)
        vrq::rounded::erfc_core::fx_add_double(Z, parts[k]);
    uint64_t U[kL];
    mul_fixed(U, Z, Z);
    const double u_approx = static_cast<double>(U[0]) + static_cast<double>(U[1]) * 0x1p-64;
    uint64_t T[kL] = {1, 0, 0, 0, 0, 0};
    uint64_t S[kL] = {1, 0, 0, 0, 0, 0};
    uint64_t term[kL];
    for (uint64_t k = 1; k <= 120; ++k) {
        mul_fixed(T, T, U);
        div_small(T, k);
        if (is_zero(T) && static_cast<double>(k) > 2.0 * u_approx)
            break;
        for (int j = 0; j < kL; ++j)
            term[j] = T[j];
        div_small(term, 2 * k + 1);
        if (k & 1)
            sub_n<kL>(S, S, term);
        else
            add_n<kL>(S, S, term);
    }
    uint64_t P[kL];
    mul_fixed(P, S, tb::kTwoOverSqrtPi320);
    mul_fixed(X, P, Z);
}

} // namespace VRQ_ROUNDED_BUILD_NS
} // namespace vrq::rounded::erf_core

namespace {

/* Ziv's rounding test on hi + lo with relative error below eps (less
 * 2^-103, the margin for the test's own roundings): true and *result =
 * RN of the exact value when both ends round alike. */
[[gnu::always_inline]] inline bool round_test(DD f, double eps, double *result)
{
    const double err = f.hi * eps;
    const double u = f.hi + (f.lo - err), v = f.hi + (f.lo + err);
    *result = u;
    return u == v;
}

template <class A>
[[gnu::always_inline]] inline double erf_eval(double x)
{
    const uint64_t bx = to_bits(x);
    const double ax = from_bits(bx & ~kSignMask);
    if (!(ax < tb::kErfOneFrom)) [[unlikely]]
        return ax >= tb::kErfOneFrom ? from_bits(to_bits(1.0) | (bx & kSignMask)) : x + x;
    if (ax < kErfAccurateBelow) [[unlikely]]
        return ax == 0.0 ? x : erf_accurate(x);
    double r;
    if (ax >= kErfSmallBelow) [[likely]] {
        if (round_test(erf_fast1<A>(ax), tb::kErfFast1Eps, &r)) [[likely]]
            return from_bits(to_bits(r) | (bx & kSignMask));
        VRQ_ERF_COUNT_FAST1();
    }
    if (round_test(erf_fast<A>(ax), tb::kErfFastEps, &r)) [[likely]]
        return from_bits(to_bits(r) | (bx & kSignMask));
    VRQ_ERF_COUNT_FAST();
    return erf_accurate(x);
}

VRQ_ROUNDED_INSTANCES(erf)

} // namespace

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* path 1: the fused multiply-add instance (the caller checks the CPU), 0: without. */
extern "C" double vrq_test_erf(int path, double x) { return erf_pick(path == 1, x); }
/* The accurate path alone, for 0 < |x| < kErfOneFrom. */
extern "C" double vrq_test_erf_accurate(double x) { return erf_accurate(x); }
/* The fast path's approximation erf(|x|) ~ hi + lo, without FMA, for
 * 2^-900 <= |x| < kErfOneFrom. */
extern "C" void vrq_test_erf_fast(double x, double *hi, double *lo)
{
    const DD f = erf_fast<vrq::rounded::PlainArith>(__builtin_fabs(x));
    *hi = f.hi;
    *lo = f.lo;
}
/* The first fast path's approximation, without FMA, 1/8 <= |x| < kErfOneFrom. */
extern "C" void vrq_test_erf_fast1(double x, double *hi, double *lo)
{
    const DD f = erf_fast1<vrq::rounded::PlainArith>(__builtin_fabs(x));
    *hi = f.hi;
    *lo = f.lo;
}
#else
extern "C" double vrq_erf(double x) { return erf_pick(vrq::rounded::use_fma(), x); }
#endif
