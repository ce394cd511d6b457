/* vrq_dnorm: the normal density with location mu and scale sigma, phi(z)/sigma
 * or its logarithm -(z^2/2 + C + ln sigma), C = ln sqrt(2 pi), correctly
 * rounded to nearest (ties to even) for the exact z = (x - mu)/sigma, with
 * R's conventions for the edges (include/vrqwuerf/rounded.h).
 *
 * Method.  z as four doubles with their exact remainder, sigma = m 2^e
 * (rounded/norm_loc_scale.h: |z0 + z1 - z| <= 2^-105.9 |z| for the fast
 * paths, q0 + ... + q3 within 2^-207.99 |z| for the accurate ones).
 *  - Density, fast path: V = z^2/2 + C = s + vl from z0 + z1 (below,
 *    dnorm_fast), e^-V = 2^k (hi + lo) by exp_neg_fast (rounded/exp_neg.h),
 *    the quotient by m as a double-double with an exact remainder, the
 *    exponent shifted by -e and one rounding test (round_scaled_abs:
 *    subnormal results, overflow to +inf).  On random arguments the test
 *    fails about 4 times in 10^6 (measured: tests/rounded).
 *  - Density, accurate path: |z| in 192-bit fixed point from q0..q3, z^2/2
 *    from the exact 512-bit square, V within 2^-184.19; e^-V by
 *    exp_neg_fixed (relative 2^-187.6), the 256-bit integer divided by m's
 *    53-bit integer significand by long division; relative error below
 *    2^-183.98, one rounding by round_to_double (subnormals, +inf).
 *  - Logarithm, fast path: W = V + ln sigma with ln sigma from vrq_log's
 *    second step (platform/vrq_log.cpp: 2^-78.57 + 2^-104 |ln sigma|
 *    absolute), the sum as a double-double with an error bound computed at
 *    run time, so cancellation (z^2/2 + C near -ln sigma) makes the test
 *    fail rather than misround.
 *  - Logarithm, accurate path: W in signed fixed point with 192 fraction
 *    bits and 1088 integer bits: the six leading products of the parts of
 *    z^2/2 (each exact as a pair of doubles) placed exactly where their
 *    bits allow, C + ln sigma (ln sigma by vrq_log's atanh series) within
 *    6 2^-192, the dropped products and remainder below 2^-206 z^2; the
 *    rounding test on W -+ its bound.  Where z is exact (sigma a power of
 *    2, for instance) and z^2/2 a midpoint of its binade, every term is on
 *    the grid and C + ln sigma, known to 2^-189.4, decides.  |z| >= 2^513
 *    gives -inf (z^2/2 > 2^1025).
 *
 * Accuracy: correctly rounded; measured against MPFR at the exact rational z
 * by tests/rounded (dnorm_test.cpp and loc_scale_sweep_test.cpp: 272,000
 * triples for the density and 349,000 for its logarithm, none misrounded;
 * the fast path's test failed 4 times in 460,000 calls of the density's
 * sweep, and for the logarithm only where z^2/2 + C cancels against
 * ln sigma; counts in docs/rounded.md).  The accurate paths' own tests count
 * their failures in the test build; the tests assert none, and none has
 * failed.
 *
 * References: T. J. Dekker, Numer. Math. 18 (1971) 224-242; A. Ziv, ACM TOMS
 * 17 (1991) 410-423; R's nmath/dnorm.c for the edge rules. */
#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "platform/explog_fixed.h"
#include "platform/explog_fixed_consts.h"
#include "platform/log_steps.h"
#include "rounded/exp_neg.h"
#include "rounded/norm_consts.h"
#include "rounded/norm_loc_scale.h"
#include <vrqwuerf/rounded.h>

#include <bit>
#include <cstdint>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
extern "C" {
unsigned long long vrq_test_dnorm_fast_fails = 0;
unsigned long long vrq_test_dnorm_accurate_fails = 0;
unsigned long long vrq_test_dnorm_log_fast_fails = 0;
unsigned long long vrq_test_dnorm_log_accurate_fails = 0;
}
#define VRQ_DNORM_COUNT(c) (++vrq_test_dnorm_##c)
#else
#define VRQ_DNORM_COUNT(c) ((void)0)
#endif

namespace {

using vrq::dd::DD;
using vrq::rounded::from_bits;
using vrq::rounded::pow2;
using vrq::rounded::Sigma;
using vrq::rounded::StdArg;
using vrq::rounded::to_bits;
using vrq::rounded::ZKind;
using u64 = std::uint64_t;
using u128 = unsigned __int128;
using std::int64_t;

/* The density's fast path: the absolute error of the normalised quotient
 * with the test's rounding, 2^-69.73 (derivation at dnorm_fast). */
constexpr double kDnormErr = 0x1.8p-70;
/* The accurate density's bound in units of the quotient Q < 2^193: 2^-183.98
 * Q < 519 (derivation at dnorm_accurate). */
constexpr u64 kDnormAccUnits = 1024;
/* |z| at or above: the density is +0 for every sigma >= 2^-1074
 * (phi(55) 2^1074 < 2^-1109). */
constexpr double kDnormZeroZ = 55.0;
/* exp_neg_fast takes s < 745.2; above s = 745.15 (V > 745.1332 = 1075 ln 2),
 * e^-V < 2^-1075, so the density is +0 for sigma >= 1. */
constexpr double kFastVMax = 745.15;
/* |z| below: the fast paths' z^2/2 is exact (two_prod within range). */
constexpr double kLogFastZMax = 0x1p510;
/* |z| at or above: the logarithm is -inf (z^2/2 > 2^1025). */
constexpr double kLogInfZ = 0x1p513;

/* ---- ln sigma ---- */

struct LnSigma {
    double h, l, err;
};

/* ln sigma ~ h + l within err: vrq_log's second step (log_second_core and
 * log_second_err in platform/log_steps.h, derived in
 * platform/vrq_log.cpp: 2^-78.57 + 2^-105
 * |h| absolute, or relative 2^-69.55 |h| (2^-101.23 |h| for |z| < 2^-26)
 * for sigma within 2^-9 of 1; each bound includes a rounding test's own
 * rounding, which this caller does not make, so it holds with room). */
[[gnu::always_inline]] inline LnSigma ln_sigma_fast(double sigma)
{
    u64 ix = to_bits(sigma);
    int64_t eadj = 0;
    if ((ix >> 52) == 0) {
        ix = to_bits(sigma * 0x1p52);
        eadj = -52;
    }
    const vrq_log_steps::Reduced R = vrq_log_steps::log_reduce(ix, eadj);
    LnSigma L;
    vrq_log_steps::log_second_core(R, L.h, L.l);
    L.err = vrq_log_steps::log_second_err(R, L.h);
    return L;
}

/* |ln sigma| in fixed point (one integer limb, 192 fraction bits) and its
 * sign, within 2^-190 absolute: vrq_log's accurate path (log_accurate in
 * platform/vrq_log.cpp, derived there) before its rounding.  sigma = 2^e y,
 * y = Y 2^-53 in [sqrt(2)/2, sqrt(2)); ln y = 2 atanh(u), u = (Y - 2^53)/
 * (Y + 2^53), the series in 192-bit fixed point; e ln 2 by mul_ln2. */
inline bool ln_sigma_fixed(const Sigma &S, u64 out[4])
{
    using namespace vrq_fixed;
    int e;
    u64 Y;
    if (S.mi > 0x16a09e667f3bccULL) {
        e = static_cast<int>(S.e) + 1;
        Y = S.mi;
    } else {
        e = static_cast<int>(S.e);
        Y = S.mi << 1;
    }
    const u64 one = 0x20000000000000ULL;
    const bool ylt1 = Y < one;
    const u64 num = ylt1 ? one - Y : Y - one;
    const u64 den = Y + one;
    u64 LY[4] = {0, 0, 0, 0};
    if (num != 0) {
        u64 P[4]; /* P 2^(-191-t) = |ln y| */
        const int t = vrq_log_steps::log_atanh_fixed(num, den, P);
        shr_n<4>(LY, P, t - 1);
    }
    const u64 ea = static_cast<u64>(e < 0 ? -e : e);
    u64 EL[4] = {0, 0, 0, 0};
    if (ea != 0)
        mul_ln2(ea, EL);
    const bool e_neg = e < 0;
    if (e == 0 || e_neg == ylt1) {
        add_n<4>(out, EL, LY);
        return e == 0 ? ylt1 : e_neg;
    }
    if (sub_n<4>(out, EL, LY)) { /* |ln y| > |e| ln 2: only for e = 0, handled above */
        const u64 zero[4] = {0, 0, 0, 0};
        sub_n<4>(out, zero, out);
        return !e_neg;
    }
    return e_neg;
}

/* ---- fixed-point helpers ---- */

/* out = floor(|d| 2^-q) over N limbs (most significant first), for a finite
 * double d with |d| < 2^(64 N + q); returns whether the placement is exact
 * (no bit of d below 2^q). */
template <int N>
inline bool place_n(double d, int q, u64 *out)
{
    for (int i = 0; i < N; ++i)
        out[i] = 0;
    const u64 bits = to_bits(d) & 0x7fffffffffffffffULL;
    if (bits == 0)
        return true;
    const int biased = static_cast<int>(bits >> 52);
    const u64 m = (bits & 0x000fffffffffffffULL) | (biased != 0 ? 0x0010000000000000ULL : 0);
    const int sh = (biased != 0 ? biased : 1) - 1075 - q; /* |d| 2^-q = m 2^sh */
    if (sh <= -64)
        return false;
    if (sh < 0) {
        out[N - 1] = m >> (-sh);
        return (m & ((u64{1} << (-sh)) - 1)) == 0;
    }
    const int limb = sh / 64, b = sh % 64;
    out[N - 1 - limb] = m << b;
    if (b != 0 && limb + 1 < N)
        out[N - 2 - limb] = m >> (64 - b);
    return true;
}

/* A signed accumulator: the sum of the positive terms and of the negative
 * ones, kept apart (each below 2^(64 N)). */
template <int N>
struct Acc {
    u64 pos[N] = {}, neg[N] = {};
    int inexact = 0; /* placements that dropped bits (each < 1 unit) */
    void add(double d, int q)
    {
        u64 t[N];
        if (!place_n<N>(d, q, t))
            ++inexact;
        if (d >= 0)
            vrq_fixed::add_n<N>(pos, pos, t);
        else
            vrq_fixed::add_n<N>(neg, neg, t);
    }
    /* |pos - neg| into mag; true when negative */
    bool result(u64 *mag) const
    {
        if (vrq_fixed::cmp_n<N>(pos, neg) >= 0) {
            vrq_fixed::sub_n<N>(mag, pos, neg);
            return false;
        }
        vrq_fixed::sub_n<N>(mag, neg, pos);
        return true;
    }
};

/* RN(m 2^e) for a non-zero N-limb m: the leading four non-zero limbs with a
 * sticky bit for the rest (at least 192 bits below the leading one, so the
 * rounding is that of m). */
template <int N>
inline double round_n(const u64 *m, int e)
{
    int j = 0;
    while (j < N - 4 && m[j] == 0)
        ++j;
    u64 m4[4] = {m[j], m[j + 1], m[j + 2], m[j + 3]};
    for (int i = j + 4; i < N; ++i)
        if (m[i] != 0)
            m4[3] |= 1;
    return vrq_fixed::round_to_double(m4, e + 64 * (N - 4 - j));
}

template <int N>
inline bool is_zero_n(const u64 *m)
{
    for (int i = 0; i < N; ++i)
        if (m[i] != 0)
            return false;
    return true;
}

/* The six leading terms of z^2/2 = (q0 + q1 + q2 + q3)^2/2 as exact pairs
 * (A::two_prod): q0^2/2, q0 q1, q0 q2, q1^2/2, q0 q3, q1 q2.  The dropped
 * ones, q1 q3 + q2^2/2 + q2 q3 + q3^2/2 and r (2 z - r) for the remainder
 * r, are below 2^-206 z^2 (norm_loc_scale.h's bounds: 2^-207.8 + 2^-208.8 +
 * 2^-207.99 + smaller). */
template <class A>
inline void half_square_terms(const double *q, DD *t)
{
    t[0] = A::two_prod(q[0], 0.5 * q[0]);
    t[1] = A::two_prod(q[0], q[1]);
    t[2] = A::two_prod(q[0], q[2]);
    t[3] = A::two_prod(q[1], 0.5 * q[1]);
    t[4] = A::two_prod(q[0], q[3]);
    t[5] = A::two_prod(q[1], q[2]);
}

/* ---- the density ---- */

/* V = z^2/2 + C = s + vl from z0 + z1 (|z1| <= 2^-52.99 |z0|, |z0 + z1 - z|
 * <= 2^-105.9 |z|), |z0| <= 2^510.  Relative to s (s >= max(H, 0.918)), in
 * units of 2^-104: z's own error moves z^2/2 by 2^-104.9 H (0.54); z1^2/2
 * dropped, 2^-106 H (0.25); cross = RN(z0 z1), |z0 z1| <= 2^-51.99 H:
 * 2^-104.99 (0.50); RN(s' + L), |.| <= 2^-52 s: 0.5; RN(. + cross),
 * |.| <= 2^-50.99 s: 1; vl = RN(. + Cl), |.| <= 2^-50.85 s: 1.11; the
 * constant 2^-109 (0.03).  Total 3.93 units: V = s + vl + ev, |ev| <=
 * 2^-102.03 s, |vl| <= 2^-50.85 s. */
struct VSum {
    double s, vl;
};

template <class A>
[[gnu::always_inline]] inline VSum v_sum(double z0, double z1)
{
    const double az0 = __builtin_fabs(z0), az1 = z0 < 0 ? -z1 : z1;
    const DD h = A::two_prod(az0, 0.5 * az0);
    const DD s = vrq::dd::two_sum(h.hi, vrq::dd::kLnSqrt2Pi.hi);
    return {s.hi, ((s.lo + h.lo) + az0 * az1) + vrq::dd::kLnSqrt2Pi.lo};
}

/* The density's accurate path for |z| < 55.
 *  - Z = |z| with 192 fraction bits: q0 placed, q1..q3 added or subtracted
 *    by their signs, each truncated (< 2^-192), with r: |Z - |z|| < 4 2^-192
 *    + 2^-207.99 55 < 2^-189.99.
 *  - V = floor(Z^2 2^192 / 2) 2^-192 + C truncated: |V - z^2/2 - C| < 55
 *    2^-189.99 + 2^-191 = 2^-184.19.
 *  - e^-V = M 2^eM by exp_neg_fixed, relative 2^-187.6 for V as given, so
 *    2^-187.6 + 2^-184.19 (1 + 2^-184) < 2^-183.99 for the exact V.
 *  - Q = floor(M 2^52 / mi): M < 2^194 keeps M 2^52 in 256 bits; M in
 *    [2^192, 2^193] and mi in [2^52, 2^53) give Q in (2^191, 2^193]; the
 *    truncation 2^-191 relative: 2^-183.98 in all, below 519 units of Q.
 *  - phi(z)/sigma = Q 2^(eM - e), one rounding; the test rounds Q -+
 *    kDnormAccUnits. */
[[gnu::noinline]] double dnorm_accurate(const StdArg &z, const Sigma &S)
{
    using namespace vrq_fixed;
    u64 Z[4], T[4];
    const bool zneg = z.q[0] < 0;
    vrq::rounded::place(z.q[0], -192, Z);
    for (int i = 1; i < 4; ++i) {
        vrq::rounded::place(z.q[i], -192, T);
        if ((z.q[i] < 0) == zneg)
            add_n<4>(Z, Z, T);
        else
            sub_n<4>(Z, Z, T);
    }
    /* P = Z^2, eight limbs, exact */
    u64 P[8] = {};
    for (int i = 3; i >= 0; --i) {
        u64 carry = 0;
        for (int j = 3; j >= 0; --j) {
            const u128 t = static_cast<u128>(Z[i]) * Z[j] + P[i + j + 1] + carry;
            P[i + j + 1] = static_cast<u64>(t);
            carry = static_cast<u64>(t >> 64);
        }
        P[i] = carry;
    }
    /* V = P 2^-384 / 2 at 2^-192: P >> 193, limbs 0..3 of the shifted value
     * (P < 2^(2 * 198): the integer part of V fits one limb) */
    u64 V[4];
    for (int k = 0; k < 4; ++k)
        V[k] = (P[k] << 63) | (P[k + 1] >> 1);
    const u64 C192[4] = {0, vrq::rounded::kC256[0], vrq::rounded::kC256[1], vrq::rounded::kC256[2]};
    add_n<4>(V, V, C192);
    const double za = __builtin_fabs(z.q[0]);
    u64 M[4];
    const int eM = vrq::rounded::exp_neg_fixed(V, 0.5 * za * za + 0.9189385332046727, M);
    /* N = M 2^52 (M < 2^194), Q = floor(N / mi) */
    const u64 N[4] = {(M[0] << 52) | (M[1] >> 12), (M[1] << 52) | (M[2] >> 12), (M[2] << 52) | (M[3] >> 12), M[3] << 52};
    u64 Q[4];
    u128 rem = 0;
    for (int k = 0; k < 4; ++k) {
        const u128 cur = (rem << 64) | N[k];
        Q[k] = static_cast<u64>(cur / S.mi);
        rem = cur % S.mi;
    }
    const int e = eM - static_cast<int>(S.e);
    const u64 err[4] = {0, 0, 0, kDnormAccUnits};
    u64 Qlo[4], Qhi[4];
    sub_n<4>(Qlo, Q, err);
    add_n<4>(Qhi, Q, err);
    const double result = round_to_double(Q, e);
    if (round_to_double(Qlo, e) != round_to_double(Qhi, e))
        VRQ_DNORM_COUNT(accurate_fails);
    return result;
}

/* The density for finite x, mu and 0 < sigma < inf.
 * Fast path: V = s + vl (v_sum), e^-V = 2^k (hi + lo) by exp_neg_fast with
 * relative error 2^-71.82 (18.1 units of 2^-76; v_sum's |ev| <= 2^-102.03 s
 * < 2^-92.5 adds 2^-16.5 units where exp_neg_fast allows 2^-18.3, and its
 * |vl| <= 2^-41.3 moves r by 2^-41.8, inside the fit's interval: the bound
 * stands), hi + lo in [0.9993, 2), |lo| < 2^-20.7.
 *  - qh = RN(hi/m); rr = hi - qh m exact (remainder of a correctly rounded
 *    quotient, (hi - p) exact by Sterbenz, p + pe = qh m exactly), |rr| <=
 *    2^-52; t = RN(rr + lo), |.| < 2^-20.69: 2^-74; ql = RN(t/m): 2^-74.
 *    So qh + ql is (hi + lo)/m within 2^-73 absolute, 2^-72 relative
 *    (quotient > 0.4996), 2^-70.9 with the exponential's.
 *  - Normalised to [0.9993, 2) (doubled where qh < 1, exact): absolute
 *    2^-69.9, |ql| < 2^-19.69; round_scaled_abs needs err >= 2^-69.9 +
 *    2^-52 2^-19.69 = 2^-69.48: kDnormErr = 2^-69.415. */
template <class A>
[[gnu::always_inline]] inline double dnorm_finite(double x, double mu, double sigma)
{
    const Sigma S = vrq::rounded::decompose_sigma(sigma);
    const StdArg z = vrq::rounded::standardise<A>(x, mu, S);
    if (z.kind == ZKind::Huge || !(__builtin_fabs(z.z0) < kDnormZeroZ))
        return 0.0;
    const VSum v = v_sum<A>(z.z0, z.z1);
    if (v.s < kFastVMax) [[likely]] {
        const vrq::rounded::ExpNeg f = vrq::rounded::exp_neg_fast(v.s, v.vl);
        double qh = f.hi / S.m;
        const DD p = A::two_prod(qh, S.m);
        const double rr = (f.hi - p.hi) - p.lo;
        double ql = (rr + f.lo) / S.m;
        int64_t e = (f.k >> 9) - S.e;
        if (qh < 1.0) {
            qh *= 2.0;
            ql *= 2.0;
            --e;
        }
        double result;
        if (vrq::rounded::round_scaled_abs(qh, ql, e, kDnormErr, &result)) [[likely]]
            return result;
        VRQ_DNORM_COUNT(fast_fails);
    } else if (S.e >= 0) {
        return 0.0;
    }
    return dnorm_accurate(z, S);
}

/* ---- its logarithm ---- */

/* C + ln sigma in signed fixed point (one integer limb, 192 fraction bits)
 * within 6 2^-192 (C truncated, 2^-192; ln sigma, 2^-190); true when
 * negative. */
inline bool c_plus_ln_sigma(const Sigma &S, u64 L[4])
{
    using namespace vrq_fixed;
    u64 ls[4];
    const bool neg = ln_sigma_fixed(S, ls);
    const u64 C192[4] = {0, vrq::rounded::kC256[0], vrq::rounded::kC256[1], vrq::rounded::kC256[2]};
    if (!neg) {
        add_n<4>(L, C192, ls);
        return false;
    }
    if (sub_n<4>(L, C192, ls)) {
        sub_n<4>(L, ls, C192);
        return true;
    }
    return false;
}

/* The logarithm's accurate path, |z| < 2^513: W = z^2/2 + C + ln sigma in
 * signed fixed point with 192 fraction bits and 1088 integer bits (20
 * limbs; W < 2^1027).  Where |q0| > 2^500 the parts are scaled by 2^-512
 * first (so the products stay in range) and placed 1024 bits lower, which
 * is the same grid.  Error in units of 2^-192: one per inexact placement of
 * the twelve doubles of half_square_terms (none where their bits reach
 * 2^-192: for the structured arguments, where z^2/2 can be a midpoint of its
 * binade, every term is exact and only C + ln sigma's error remains), 6 for
 * C + ln sigma, 2^-206 z^2 2^192 for the dropped terms unless z is exact,
 * and 1 where |z| < 2^-100 (the terms are then left out: z^2/2 < 2^-201);
 * a scaled part that falls below 2^-1022 makes z count as inexact.
 * Returns -RN(W); the rounding test on W -+ the bound. */
template <class A>
double log_dnorm_accurate(const StdArg &z, const Sigma &S)
{
    using namespace vrq_fixed;
    constexpr int kN = 20;
    Acc<kN> acc;
    u64 D[kN] = {};
    u64 units = 6;
    if (z.kind != ZKind::Zero) {
        if (__builtin_fabs(z.q[0]) >= 0x1p-100) {
            const bool scaled = __builtin_fabs(z.q[0]) > 0x1p500;
            double q[4];
            bool exact = z.exact;
            for (int i = 0; i < 4; ++i) {
                q[i] = scaled ? z.q[i] * 0x1p-512 : z.q[i];
                if (scaled && q[i] * 0x1p512 != z.q[i])
                    exact = false;
            }
            const int grid = scaled ? -192 - 1024 : -192;
            DD t[6];
            half_square_terms<A>(q, t);
            for (const DD &d : t) {
                acc.add(d.hi, grid);
                acc.add(d.lo, grid);
            }
            if (!exact) /* 2^-206 z^2 2^192, rounded up */
                place_n<kN>((q[0] * q[0]) * (scaled ? 0x1.1p+1010 : 0x1.1p-14) + 1.0, 0, D);
        } else {
            units += 1;
        }
    }
    units += static_cast<u64>(acc.inexact);
    u64 U[kN] = {};
    U[kN - 1] = units;
    add_n<kN>(D, D, U);
    u64 L[4];
    const bool lneg = c_plus_ln_sigma(S, L);
    u64 LN[kN] = {};
    for (int i = 0; i < 4; ++i)
        LN[kN - 4 + i] = L[i];
    add_n<kN>(lneg ? acc.neg : acc.pos, lneg ? acc.neg : acc.pos, LN);
    u64 W[kN];
    const bool wneg = acc.result(W);
    u64 lo[kN], hi[kN];
    add_n<kN>(hi, W, D);
    if (sub_n<kN>(lo, W, D) || is_zero_n<kN>(lo)) { /* the sign of W undecided */
        VRQ_DNORM_COUNT(log_accurate_fails);
        if (is_zero_n<kN>(W))
            return 0.0;
    } else if (round_n<kN>(lo, -192) != round_n<kN>(hi, -192)) {
        VRQ_DNORM_COUNT(log_accurate_fails);
    }
    const double r = round_n<kN>(W, -192);
    return wneg ? r : -r;
}

/* The logarithm for finite x, mu and 0 < sigma < inf.
 * Fast path (|z| < 2^510): W = V + ln sigma; (wh, w1) = two_sum(s, h),
 * wl = RN(w1 + RN(vl + l)).  Error: V's 2^-102.03 s, ln sigma's err, the
 * two roundings (2^-53 (|vl| + |l|) and 2^-53 |wl|) and the test's own
 * roundings of wl -+ err (2^-53 (|wl| + err)); the bound below adds these
 * with a margin for its own three roundings. */
template <class A>
[[gnu::always_inline]] inline double log_dnorm_finite(double x, double mu, double sigma)
{
    const Sigma S = vrq::rounded::decompose_sigma(sigma);
    const StdArg z = vrq::rounded::standardise<A>(x, mu, S);
    const double az = __builtin_fabs(z.z0);
    if (z.kind == ZKind::Huge || !(az < kLogInfZ))
        return -__builtin_inf();
    if (az < kLogFastZMax) [[likely]] {
        const VSum v = v_sum<A>(z.z0, z.z1);
        const LnSigma L = ln_sigma_fast(sigma);
        const DD w = vrq::dd::two_sum(v.s, L.h);
        const double wl = w.lo + (v.vl + L.l);
        const double err = v.s * 0x1.2p-102 + L.err * 0x1.0000000000001p0 +
                           (__builtin_fabs(v.vl) + __builtin_fabs(L.l) + __builtin_fabs(wl)) * 0x1.2p-52;
        const double u = w.hi + (wl - err), t = w.hi + (wl + err);
        if (u == t) [[likely]]
            return -u;
        VRQ_DNORM_COUNT(log_fast_fails);
    }
    return log_dnorm_accurate<A>(z, S);
}

/* R's rules (nmath/dnorm.c), then the finite case. */
template <class A>
[[gnu::always_inline]] inline double dnorm_eval(double x, double mu, double sigma, int give_log)
{
    if (__builtin_isnan(x) || __builtin_isnan(mu) || __builtin_isnan(sigma)) [[unlikely]]
        return x + mu + sigma;
    if (sigma < 0.0)
        return __builtin_nan("");
    const double d0 = give_log ? -__builtin_inf() : 0.0;
    if (__builtin_isinf(sigma))
        return d0;
    if (__builtin_isinf(x) || __builtin_isinf(mu)) {
        if (x == mu)
            return __builtin_nan(""); /* x - mu undefined */
        return d0;                    /* |x - mu| infinite */
    }
    if (sigma == 0.0)
        return x == mu ? __builtin_inf() : d0;
    return give_log ? log_dnorm_finite<A>(x, mu, sigma) : dnorm_finite<A>(x, mu, sigma);
}

VRQ_ROUNDED_INSTANCES_OF(dnorm, (x, mu, sigma, give_log), double x, double mu, double sigma, int give_log)

} // namespace

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* path 1: the fused multiply-add instance (the caller checks the CPU), 0: without. */
extern "C" double vrq_test_dnorm(int path, double x, double mu, double sigma, int give_log)
{
    return dnorm_pick(path == 1, x, mu, sigma, give_log);
}
/* The accurate paths alone, for finite x, mu, 0 < sigma < inf (the density
 * for |z| < 55, the logarithm for |z| < 2^513). */
extern "C" double vrq_test_dnorm_accurate(double x, double mu, double sigma, int give_log)
{
    const Sigma S = vrq::rounded::decompose_sigma(sigma);
    const StdArg z = vrq::rounded::standardise<vrq::rounded::PlainArith>(x, mu, S);
    if (!give_log)
        return dnorm_accurate(z, S);
    if (!(__builtin_fabs(z.q[0]) < kLogInfZ))
        return -__builtin_inf();
    return log_dnorm_accurate<vrq::rounded::PlainArith>(z, S);
}
#else
extern "C" double vrq_dnorm(double x, double mu, double sigma, int give_log)
{
    return dnorm_pick(vrq::rounded::use_fma(), x, mu, sigma, give_log);
}
#endif
