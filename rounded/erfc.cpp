/* vrq_erfc, vrq_norm_cdf, vrq_norm_sf: erfc(x), Phi(x) = erfc(-x/sqrt 2)/2
 * and 1 - Phi(x) = Phi(-x), correctly rounded to nearest (ties to even) for
 * every double, subnormal results included.
 *
 * The core: erfc(z) for z >= 0 given as an unevaluated sum z0 + z1 of
 * doubles (|z1| <= 2^-52 z0; the accurate path takes any number of parts).
 * erfc(z) for z < 0 is 2 - erfc(-z) (result in (1, 2]); Phi(x) is the core's
 * value at z = |x|/sqrt 2 times 1/2 (x <= 0), or 1 - that (x > 0), the
 * factor 1/2 entering the exponent before the one rounding.
 *
 * Method (Ziv: a fast path with a rounding test, an accurate path where the
 * test cannot decide).
 *  - Central level (erfc_core.h, erfc_central): for z0 < 2 erfc(z) = 1 -
 *    erf(z), and 2 - erfc(z) = 1 + erf(z) for z0 < kErfOneFrom = 5.92 (erfc
 *    at x < 0, Phi at x > 0), without an exponential, from vrq_erf's tables
 *    (rounded/erf_table.h): z0 < 1/8 the series z S(z^2) (s_1..s_8 in
 *    double, s_0 z0 exact), else the Taylor polynomial of erf at the row's
 *    centre as erf's first level evaluates it (a_2..a_13 in double, a_1 t
 *    exact), z1 through the derivative a_1 + 2 a_2 t + 3 a_3 t^2 + 4 a_4 t^3
 *    (s_0 + 3 s_1 u below 1/8).  1 - a_0h and the exact a_1h t leave by
 *    fast two-sums, the rest in the low part.  The cancellation in 1 - erf
 *    multiplies erf's absolute error by 1/erfc: tools/gen/gen_erfc_central_bound.py
 *    bounds every operation per row against the least erfc (or 1 + erf) on
 *    it (rounded/erfc_central_bound.h): 2^-59.81 below 1/8, then 2^-62.22
 *    (z0 = 1/8) rising to 2^-56.86 (z0 in [1.9375, 2)) for erfc, below 2^-60
 *    for 2 - erfc; the rounding test's own roundings and Phi's argument
 *    error included.  Where its test fails (0.7 in 100 of the random calls
 *    of the tests), the double-double level below follows.
 *  - Fast path: erfc(z) = e^-(1 + z^2) G(z), G(z) = e^(1 + z^2) erfc(z).
 *    The shift by 1 keeps the exponential's argument s >= 1, a multiple of
 *    2^-52, as exp_neg_fast needs, down to z = 0.  1 + z^2 = s + vl: z0^2 =
 *    ph + pl exactly, (sh, sl) = two_sum(1, ph), vl' = (sl + pl) + 2 z0 z1,
 *    (s, vl) = fast_two_sum(sh, vl') (|vl| <= 2^-44); its error 2^-93.7
 *    (three roundings below 2^-95 and z1^2 < 2^-96.2).  G by the Taylor
 *    polynomial of degree 15 at the centre x0 of its interval (widths 1/16
 *    on [0, 2), 1/16 of each binade to 16, 1 on [16, 28); centred at 0 on
 *    [0, 1/16); tables from tools/gen/gen_erfc_table.py), t = z0 - x0
 *    exact, (th, tl) = two_sum(t, z1).  Two levels: first the polynomial cut
 *    at degree 11 in double but for a_0 + a_1 th (g_eval1), then, where its
 *    rounding test fails (about 3 in 100 random arguments, more below 1/16),
 *    the full polynomial with a_0..a_3 in double-double plus tl P'(th) from
 *    its first four terms (g_eval2).  Where the central level serves, its
 *    failures go straight to g_eval2; the first level takes erfc on z0 >= 2
 *    and 2 - erfc beyond kErfOneFrom.  The generator derives G's relative
 *    error operation by operation for each row and level (at most 2^-56.53
 *    and 2^-69.05; 2^-59.24 and 2^-72.25 beyond the first row).  The
 *    product of the two double-doubles, renormalised: 2^-72.1.  With the
 *    exponential's 2^-71.82, each row's bound of the whole fast path is
 *    stored beside its coefficients (at most kErfcFast1Eps = 2^-56.53 and
 *    kErfcFastEps = 2^-68.71, the rounding test's margin included; for Phi
 *    the argument's error 2^-104 relative adds 2^-93.4, inside them).
 *  - The rounding test: both ends of the error interval round alike; for
 *    results below 2^-1022 at the subnormal quantum directly (round_scaled);
 *    2 - erfc by a fast two-sum (round_complement).
 *  - Accurate path: z in fixed point (64 integer, 320 fraction bits); F(z) =
 *    e^(z^2) erfc(z) by its Taylor series at the nearest node i/8 (45 terms,
 *    the coefficients by the recurrence a_(n+1) = (2 z_i a_n + 2
 *    a_(n-1))/(n + 1) from F(i/8) tabulated to 320 bits; the generator
 *    bounds the whole evaluation, propagated truncations included: relative
 *    2^-252); e^(-z^2) by exp_neg_fixed (2^-187.6); the product truncated to
 *    256 bits and rounded once by round_to_double (subnormals included).
 *    Relative error below 2^-184.5 in all; its own rounding test (the ends
 *    of the error interval round alike) is counted by a test build and has
 *    never failed.
 *
 * Thresholds (tools/gen/gen_erfc_table.py, checked by tests/rounded with
 * MPFR): erfc(x) = +0 for x >= kErfcZeroFrom = 27.2258...; erfc(x) = 2 for
 * x <= -kErfcTwoFrom = -5.8636...; Phi(x) = +0 for x <= -kCdfZeroFrom =
 * -38.4849...; Phi(x) = 1 for x >= kCdfOneFrom = 8.2924...
 *
 * Edges: erfc(+-0) = 1, erfc(+inf) = +0, erfc(-inf) = 2; Phi(+-0) = 1/2,
 * Phi(-inf) = +0, Phi(+inf) = 1; NaN gives NaN (quiet).  No invalid,
 * divide-by-zero or overflow flag.
 *
 * Accuracy: correctly rounded; 0 misrounded among the arguments of
 * tests/rounded checked with MPFR.
 *
 * References: A. Ziv, ACM TOMS 17 (1991) 410-423; T. J. Dekker, Numer. Math.
 * 18 (1971) 224-242; Abramowitz and Stegun 7.1.2, 7.1.13 (erfc and its
 * scaled form). */
#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "rounded/erfc_core.h"
#include "platform/explog_fixed.h"
#include "rounded/erf_table.h"
#include <vrqwuerf/rounded.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
extern "C" {
unsigned long long vrq_test_erfc_central_fails = 0;
unsigned long long vrq_test_erfc_fast1_fails = 0;
unsigned long long vrq_test_erfc_fast_fails = 0;
unsigned long long vrq_test_erfc_accurate_fails = 0;
}
#define VRQ_ERFC_COUNT_CENTRAL() (++vrq_test_erfc_central_fails)
#define VRQ_ERFC_COUNT_FAST1() (++vrq_test_erfc_fast1_fails)
#define VRQ_ERFC_COUNT_FAST() (++vrq_test_erfc_fast_fails)
#define VRQ_ERFC_COUNT_ACCURATE() (++vrq_test_erfc_accurate_fails)
#else
#define VRQ_ERFC_COUNT_CENTRAL() ((void)0)
#define VRQ_ERFC_COUNT_FAST1() ((void)0)
#define VRQ_ERFC_COUNT_FAST() ((void)0)
#define VRQ_ERFC_COUNT_ACCURATE() ((void)0)
#endif

namespace vrq::rounded::erfc_core {
inline namespace VRQ_ERFC_CORE_BUILD {

/* The accurate path (erfc_core.h: erfc_scaled_fixed, the first two items
 * below; erfc_fixed, the third; erfc_accurate, all of them):
 * RN(2^d erfc(z)) (complement false) or RN(2^d (2 - erfc(z))) (true) for z
 * = parts[0] + ... + parts[n-1] >= 0, z < 27.3, d = 0 or -1; a double
 * approximation of z is parts[0] + parts[1].
 *  - Z: the parts in fixed point, each truncated (one unit each).
 *  - i = the node nearest z (from the approximation: |t| <= 1/16 + 2^-90),
 *    t = Z - i/8; a_0 = F(i/8) truncated, a_1 = 2 z_i a_0 - 2/sqrt(pi),
 *    a_(n+1) = (2 z_i a_n + 2 a_(n-1))/(n + 1) with 2 z_i = i/4; Horner
 *    y = y t + a_n: F(z) within 2^-252 relative (tools/gen/gen_erfc_table.py,
 *    node_bound, every truncation propagated).
 *  - V = Z^2 truncated to 192 fraction bits (within 2 2^-192);
 *    exp_neg_fixed: e^-V = M 2^eM within 2^-187.6; F truncated to 192
 *    fraction bits (2^-186.4 relative, F > 0.0206); P = M F 2^192, Q =
 *    floor(P 2^-192) (Q >= 2^186.4: 2^-186.4): erfc(z) = Q 2^eM within
 *    2^-184.5 relative, below 2^9.5 units of Q (Q < 2^194).
 *  - complement: R = 2^255 - Q 2^(eM + 254) (erfc <= 1, so the shifted Q is
 *    below 2^254; the shift truncates one unit): 2 - erfc(z) = R 2^-254
 *    within 2^-184.5 + 2^-254, below 2^70 units.
 *  - The own test: the ends of the error interval (2^12 units of Q, 2^72 of
 *    R) round alike. */
[[gnu::noinline]] void erfc_scaled_fixed(const double *parts, int n, uint64_t F[kL], uint64_t Z[kL])
{
    using namespace vrq_fixed;
    namespace et = vrq::rounded::erf_table;
    for (int k = 0; k < kL; ++k)
        Z[k] = 0;
    for (int k = 0; k < n; ++k)
        fx_add_double(Z, parts[k]);
    const double za = parts[0] + parts[1];
    /* the nearest node i/8 (za >= 0; at a tie either node serves) */
    const int i = static_cast<int>(za * 8.0 + 0.5); // NOLINT(bugprone-incorrect-roundings)
    Fx t;
    for (int k = 0; k < kL; ++k)
        t[k] = Z[k];
    {
        Fx node = {static_cast<uint64_t>(i >> 3), static_cast<uint64_t>(i & 7) << 61, 0, 0, 0, 0};
        sub_n<kL>(t, t, node);
    }
    constexpr int kN = tb::kAccTerms;
    uint64_t a[kN + 1][kL];
    for (int k = 0; k < kL; ++k)
        a[0][k] = tb::kErfcNodeF[i][k];
    for (int k = 0; k < kL; ++k)
        a[1][k] = a[0][k];
    fx_scale(a[1], static_cast<uint64_t>(i), 2, 1);
    sub_n<kL>(a[1], a[1], et::kTwoOverSqrtPi320);
    for (int m = 1; m < kN; ++m) {
        Fx u, w;
        for (int k = 0; k < kL; ++k) {
            u[k] = a[m][k];
            w[k] = a[m - 1][k];
        }
        fx_scale(u, static_cast<uint64_t>(i), 2, 1);
        add_n<kL>(w, w, w);
        add_n<kL>(u, u, w);
        fx_scale(u, 1, 0, static_cast<uint64_t>(m) + 1);
        for (int k = 0; k < kL; ++k)
            a[m + 1][k] = u[k];
    }
    uint64_t *y = F;
    for (int k = 0; k < kL; ++k)
        y[k] = a[kN][k];
    for (int m = kN - 1; m >= 0; --m) {
        fx_mul(y, y, t);
        add_n<kL>(y, y, a[m]);
    }
}

[[gnu::noinline]] int erfc_fixed(const double *parts, int n, uint64_t Q[4])
{
    using namespace vrq_fixed;
    Fx Z, y;
    erfc_scaled_fixed(parts, n, y, Z);
    const double za = parts[0] + parts[1];
    Fx Z2;
    fx_mul(Z2, Z, Z);
    const uint64_t V[4] = {Z2[0], Z2[1], Z2[2], Z2[3]};
    uint64_t M[4];
    const int eM = vrq::rounded::exp_neg_fixed(V, za * za, M);
    /* P = M y' with y' = floor(F 2^192) = the top four limbs of y */
    uint64_t P[8] = {};
    for (int r = 3; r >= 0; --r) {
        u128 carry = 0;
        for (int c = 3; c >= 0; --c) {
            const u128 tt = static_cast<u128>(M[r]) * y[c] + P[r + c + 1] + carry;
            P[r + c + 1] = static_cast<uint64_t>(tt);
            carry = tt >> 64;
        }
        P[r] = static_cast<uint64_t>(carry);
    }
    Q[0] = P[1];
    Q[1] = P[2];
    Q[2] = P[3];
    Q[3] = P[4];
    return eM;
}

[[gnu::noinline]] double erfc_accurate(const double *parts, int n, bool complement, int d, bool *inconclusive)
{
    using namespace vrq_fixed;
    uint64_t Q[4];
    const int eM = erfc_fixed(parts, n, Q);
    uint64_t X[4], lo[4], hi[4];
    int e;
    uint64_t err[4] = {0, 0, 0, 4096};
    if (!complement) {
        for (int k = 0; k < 4; ++k)
            X[k] = Q[k];
        e = eM + d;
    } else {
        int sh = eM + 254;
        uint64_t S[4];
        if (sh >= 0) { /* left shift: Q 2^sh < 2^254 */
            for (int k = 0; k < 4; ++k)
                S[k] = Q[k];
            while (sh >= 64) {
                S[0] = S[1];
                S[1] = S[2];
                S[2] = S[3];
                S[3] = 0;
                sh -= 64;
            }
            if (sh > 0) {
                for (int k = 0; k < 3; ++k)
                    S[k] = (S[k] << sh) | (S[k + 1] >> (64 - sh));
                S[3] <<= sh;
            }
        } else {
            shr_n<4>(S, Q, -sh);
        }
        const uint64_t two[4] = {0x8000000000000000ULL, 0, 0, 0};
        sub_n<4>(X, two, S);
        e = -254 + d;
        err[2] = 256; /* 2^72 units */
        err[3] = 0;
    }
    sub_n<4>(lo, X, err);
    add_n<4>(hi, X, err);
    const double result = round_to_double(X, e);
    *inconclusive = round_to_double(lo, e) != round_to_double(hi, e);
    return result;
}

} // namespace VRQ_ERFC_CORE_BUILD
} // namespace vrq::rounded::erfc_core

namespace {

using namespace vrq::rounded::erfc_core;

using vrq::rounded::from_bits;
using vrq::rounded::to_bits;
using vrq::rounded::pow2;

/* ---- the routines ---- */

/* The accurate path, its own failed rounding tests counted by the test build. */
inline double erfc_accurate_counted(const double *parts, int n, bool complement, int d)
{
    bool inconclusive = false;
    const double r = erfc_accurate(parts, n, complement, d, &inconclusive);
    if (inconclusive)
        VRQ_ERFC_COUNT_ACCURATE();
    return r;
}

/* RN(2^d erfc(z)) (complement false) or RN(2^d (2 - erfc(z))) from f when
 * the rounding test decides. */
[[gnu::always_inline]] inline bool try_round(const Approx &f, bool complement, int d, double *out)
{
    return complement ? round_complement(f, d, f.eps, out) : round_scaled(f.hi, f.lo, f.e + d, f.eps, out);
}

/* The central level (erfc_central) for z0 < kCentralTo (erfc) and for z0
 * < kErfOneFrom (2 - erfc), where its test fails the
 * double-double level; elsewhere the first level, then the double-double
 * one; then the accurate path. */
constexpr double kCentralTo = 2.0;

/* The core's fast levels, then the accurate path; z = z0 + z1 >= 0,
 * the accurate path's parts as the caller forms them (make_parts). */
template <class A, bool kLow, class MakeParts>
[[gnu::always_inline]] inline double erfc_core(double z0, double z1, bool complement, int d, MakeParts make_parts)
{
    double r;
    if (z0 < (complement ? vrq::rounded::erf_table::kErfOneFrom : kCentralTo)) {
        if (erfc_central<A, kLow>(z0, z1, complement, d, &r)) [[likely]]
            return r;
        VRQ_ERFC_COUNT_CENTRAL();
    } else {
        if (try_round(erfc_fast<A, true>(z0, z1), complement, d, &r)) [[likely]]
            return r;
        VRQ_ERFC_COUNT_FAST1();
    }
    if (try_round(erfc_fast<A, false>(z0, z1), complement, d, &r)) [[likely]]
        return r;
    VRQ_ERFC_COUNT_FAST();
    double parts[8];
    const int n = make_parts(parts);
    return erfc_accurate_counted(parts, n, complement, d);
}

template <class A>
[[gnu::always_inline]] inline double erfc_eval(double x)
{
    const double ax = from_bits(to_bits(x) & kAbsMask);
    if (!(x < tb::kErfcZeroFrom && x > -tb::kErfcTwoFrom)) [[unlikely]] {
        if (x >= tb::kErfcZeroFrom)
            return 0.0;
        return x <= -tb::kErfcTwoFrom ? 2.0 : x + x; /* NaN quieted */
    }
    return erfc_core<A, false>(ax, 0.0, x < 0, 0, [ax](double *parts) {
        parts[0] = ax;
        parts[1] = 0.0;
        return 2;
    });
}

/* Phi(x): z = |x|/sqrt 2 = z0 + z1 with z0 + z1 = two_prod(|x|, k0) +
 * RN(|x| k1): the roundings of |x| k1 and of the sum and the omitted |x| k2
 * give 2^-104 relative.  x <= 0: erfc(z)/2; x > 0: 1 - erfc(z)/2.  The
 * accurate path gets z as the eight parts of the exact products |x| k_i
 * (2^-212 relative). */
template <class A>
[[gnu::always_inline]] inline double cdf_eval(double x)
{
    if (!(x > -tb::kCdfZeroFrom && x < tb::kCdfOneFrom)) [[unlikely]] {
        if (x <= -tb::kCdfZeroFrom)
            return 0.0;
        return x >= tb::kCdfOneFrom ? 1.0 : x + x; /* NaN quieted */
    }
    const double ax = from_bits(to_bits(x) & kAbsMask);
    const DD p = A::two_prod(ax, tb::kInvSqrt2[0]);
    return erfc_core<A, true>(p.hi, p.lo + ax * tb::kInvSqrt2[1], x > 0, -1, [ax, p](double *parts) {
        parts[0] = p.hi;
        parts[1] = p.lo;
        for (std::size_t k = 1; k < 4; ++k) {
            const DD q = A::two_prod(ax, tb::kInvSqrt2[k]);
            parts[2 * k] = q.hi;
            parts[2 * k + 1] = q.lo;
        }
        return 8;
    });
}

VRQ_ROUNDED_INSTANCES(erfc)
VRQ_ROUNDED_INSTANCES(cdf)

} // namespace

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* path 1: the fused multiply-add instance (the caller checks the CPU), 0: without. */
extern "C" double vrq_test_erfc(int path, double x) { return erfc_pick(path == 1, x); }
extern "C" double vrq_test_norm_cdf(int path, double x) { return cdf_pick(path == 1, x); }
extern "C" double vrq_test_norm_sf(int path, double x) { return cdf_pick(path == 1, -x); }
/* The accurate path alone: erfc(x) for -kErfcTwoFrom < x < kErfcZeroFrom, and Phi(x). */
extern "C" double vrq_test_erfc_accurate(double x)
{
    const double parts[2] = {__builtin_fabs(x), 0.0};
    return erfc_accurate_counted(parts, 2, x < 0, 0);
}
extern "C" double vrq_test_norm_cdf_accurate(double x)
{
    const double ax = __builtin_fabs(x);
    double parts[8];
    for (int k = 0; k < 4; ++k) {
        const DD q = vrq::rounded::PlainArith::two_prod(ax, tb::kInvSqrt2[k]);
        parts[2 * k] = q.hi;
        parts[2 * k + 1] = q.lo;
    }
    return erfc_accurate_counted(parts, 8, x > 0, -1);
}
/* The fast path's approximation erfc(|x|) ~ 2^e (hi + lo), without FMA
 * (z = |x|, or z = |x|/sqrt 2 as Phi forms it when cdf is 1), by the first
 * level (level 1) or the double-double one (2); *eps is the row's bound. */
extern "C" void vrq_test_erfc_fast(int level, int cdf, double x, double *hi, double *lo, int *e, double *eps)
{
    using PA = vrq::rounded::PlainArith;
    const double ax = __builtin_fabs(x);
    double z0 = ax, z1 = 0.0;
    if (cdf) {
        const DD p = PA::two_prod(ax, tb::kInvSqrt2[0]);
        z0 = p.hi;
        z1 = p.lo + ax * tb::kInvSqrt2[1];
    }
    const Approx f = level == 1 ? erfc_fast<PA, true>(z0, z1) : erfc_fast<PA, false>(z0, z1);
    *eps = f.eps;
    *hi = f.hi;
    *lo = f.lo;
    *e = f.e;
}
/* The central level's approximation, without FMA: erfc(z) (complement 0)
 * or 2 - erfc(z) (1) ~ hi + lo at z = |x| (or |x|/sqrt 2 as Phi forms it
 * when cdf is 1), |x| (|x|/sqrt 2) below kErfOneFrom; *eps is its bound. */
extern "C" void vrq_test_erfc_central(int cdf, int complement, double x, double *hi, double *lo, double *eps)
{
    using PA = vrq::rounded::PlainArith;
    const double ax = __builtin_fabs(x);
    Central f;
    if (cdf) {
        const DD p = PA::two_prod(ax, tb::kInvSqrt2[0]);
        f = erfc_central_eval<PA, true>(p.hi, p.lo + ax * tb::kInvSqrt2[1], complement != 0);
    } else {
        f = erfc_central_eval<PA, false>(ax, 0.0, complement != 0);
    }
    *hi = f.hi;
    *lo = f.lo;
    *eps = f.eps;
}
#else
extern "C" double vrq_erfc(double x) { return erfc_pick(vrq::rounded::use_fma(), x); }
extern "C" double vrq_norm_cdf(double x) { return cdf_pick(vrq::rounded::use_fma(), x); }
extern "C" double vrq_norm_sf(double x) { return cdf_pick(vrq::rounded::use_fma(), -x); }
#endif
