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
#include "rounded/log_cdf_core.h"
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

using namespace vrq::rounded::log_cdf_core;

template <class A, bool kFirst>
[[gnu::always_inline]] inline bool lower_try(double z0, double z1, double *out)
{
    const LogApprox f = lower_approx<A, kFirst>(z0, z1);
    return round_dd(f.r, f.err, out);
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

/* R (a negative Fx, |R| < 2^63, within 2^err_log2 absolute) as the
 * accurate path's value: the top 256 bits of |R| (at 2^-192 for |R| >= 1,
 * else at 2^-256; the cut truncates one unit) and the error in those units
 * plus that unit, scaled by 2^scale. */
void fx_value(const uint64_t *R, int err_log2, int scale, LogCdfFixed *v)
{
    Fx a;
    fx_copy(a, R);
    fx_neg(a);
    const int e = a[0] != 0 ? -192 : -256;
    for (int k = 0; k < 4; ++k) {
        v->m[k] = a[e == -192 ? k : k + 1];
        v->err[k] = 0;
    }
    const int eu = err_log2 - e; /* the error in units: 2^eu */
    if (eu < 0) {
        v->err[3] = 2;
    } else {
        v->err[3 - eu / 64] = 1ULL << (eu % 64);
        v->err[3] += 1;
    }
    v->e = e + scale;
    v->zero = false;
}

/* RN(-m 2^e) with the ends of its error interval rounded as well;
 * *inconclusive when they round apart. */
double round_fixed(const LogCdfFixed &v, bool *inconclusive)
{
    using namespace vrq_fixed;
    if (v.zero) {
        *inconclusive = false;
        return -0.0;
    }
    uint64_t lo[4], hi[4];
    sub_n<4>(lo, v.m, v.err);
    add_n<4>(hi, v.m, v.err);
    const double r = round_to_double(v.m, v.e);
    *inconclusive = round_to_double(lo, v.e) != round_to_double(hi, v.e);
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

/* x <= 0, |x| < kFarFrom, z = |x|/sqrt 2 as parts: R = ln F(z) - Z^2 - ln 2.  F within 2^-252
 * relative (ln F within 2^-251.9), fx_ln 2^-187.4, Z within 8 units of
 * 2^-320 and z's own 2^-212 relative: Z^2 within 2^-190 (z^2 < 722),
 * ln 2 2^-256: 2^-187.2 absolute, below 2^69 units of 2^-256 (|R| < 1)
 * or 2^5 of 2^-192 (|R| >= 1). */
void lower_value(const double *parts, int n, LogCdfFixed *v)
{
    using namespace vrq_fixed;
    Fx F, Z, R, Z2, l2;
    erfc_scaled_fixed(parts, n, F, Z);
    fx_ln(R, F);
    fx_mul(Z2, Z, Z);
    sub_n<kL>(R, R, Z2);
    fx_set_frac256(l2, kLn2_256);
    sub_n<kL>(R, R, l2);
    fx_value(R, -187, 0, v);
}

/* 0 < x <= kCdfZeroFrom, z = x/sqrt 2 as parts: Q = erfc(z)/2 = Qm 2^(eQ - 1) within 2^-184.5
 * relative (2^12 units of Qm, 2^186 <= Qm < 2^194).
 *  - Q < 2^-30: -ln(1 - Q) = Q T, T = 1 + q/2 + q^2/3 + ... + q^5/6 (the
 *    rest below 2^-182), q = Q in Fx (truncated at 2^-320: T within
 *    2^-318); T by Horner (each step truncates 2^-320 twice); Q T = Qm T'
 *    with T' = floor(T 2^192) (a relative 2^-192), the product truncated
 *    at 2^-192 of Qm: within 2^12 + 2^3 units of Qm T: 2^13 units.
 *  - Q >= 2^-30: Y = 1 - Q in Fx (Q placed with truncation), fx_ln:
 *    |ln Y| >= Q, error 2^-184.5 Q + 2^-187.4 < 2^-184 absolute, relative
 *    2^-154 or better. */
void upper_value(const double *parts, int n, LogCdfFixed *v)
{
    using namespace vrq_fixed;
    uint64_t Qm[4];
    const int eQ = erfc_fixed(parts, n, Qm) - 1;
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
        for (int k = 0; k < 4; ++k) {
            v->m[k] = P[k + 1];
            v->err[k] = 0;
        }
        v->err[3] = 8192;
        v->e = eQ;
        v->zero = false;
        return;
    }
    Fx Y, R;
    fx_set_int(Y, 1);
    sub_n<kL>(Y, Y, q);
    fx_ln(R, Y);
    fx_value(R, -184, 0, v);
}

double lower_accurate(const double *parts, int n, bool *inconclusive)
{
    LogCdfFixed v;
    lower_value(parts, n, &v);
    return round_fixed(v, inconclusive);
}

double upper_accurate(const double *parts, int n, bool *inconclusive)
{
    LogCdfFixed v;
    upper_value(parts, n, &v);
    return round_fixed(v, inconclusive);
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

/* z = s x/sqrt 2 for x = parts[0] + ... + parts[n-1] (n <= 4): the exact
 * products s parts[k] k_i, then two passes of two_sum from the bottom (the
 * sum unchanged), so that z[0] + z[1] is within 2^-95 z of it, as the core's
 * node choice asks. */
int z_parts(const double *parts, int n, double s, double *z)
{
    int m = 0;
    for (int k = 0; k < n; ++k)
        for (std::size_t i = 0; i < 4; ++i) {
            const DD q = vrq::rounded::PlainArith::two_prod(s * parts[k], tb::kInvSqrt2[i]);
            z[m++] = q.hi;
            z[m++] = q.lo;
        }
    for (int pass = 0; pass < 2; ++pass)
        for (int j = m - 1; j > pass; --j) {
            const DD t = vrq::dd::two_sum(z[j - 1], z[j]);
            z[j - 1] = t.hi;
            z[j] = t.lo;
        }
    return m;
}

/* x <= -kFarFrom given as parts (|x| = X, x0 = parts[0] > -2^513):
 * V = X^2/2 + D, D = C - ln(S(w) r) + E ln 2 with r = 2^E/X.
 *  - |x0| = m 2^(E - 52); r0 = 2^52/m (division, 2^-320); delta = (X -
 *    |x0|)/|x0| = dl r0, dl = (X - |x0|) 2^-E (the parts scaled exactly);
 *    r = r0 (1 - delta + delta^2 - delta^3 + delta^4) (|delta| <= 2^-52: the
 *    rest 2^-260); w = r^2 2^-2E (truncated; zero beyond the format); S by
 *    Horner as in far_accurate; P = S r in (0.49, 1]; fx_ln(P) within
 *    2^-187.4: D within 2^-187.3 (E ln 2 within 2^-247).
 *  - With s = max(E - 20, 0): X' = X 2^-s in fixed point (each part
 *    truncated at 2^-320), V' = X'^2/2 + D 2^-2s (< 2^43; the truncations
 *    2^-295 in all), rounded as RN(V' 2^2s) with error 2^-187.3 2^-2s +
 *    2^-295.  For |x| > 2^100 that resolves D only to 2^-95 absolute: a
 *    midpoint x^2/2 (x a double) fails the test there; vrq_norm_log_cdf
 *    applies its exact rule instead. */
void far_value(const double *parts, int n, LogCdfFixed *v)
{
    using namespace vrq_fixed;
    const double ax0 = -parts[0];
    const uint64_t bits = to_bits(ax0);
    const int E = static_cast<int>(bits >> 52) - 1023; /* 5 .. 512 */
    const uint64_t m = (bits & 0x000fffffffffffffULL) | 0x0010000000000000ULL;
    Fx r0, dl, delta, r, w, h, one, c, t;
    fx_set_int(r0, 1ULL << 52);
    fx_scale(r0, 1, 0, m); /* 2^52/m in (1/2, 1] */
    for (int k = 0; k < kL; ++k)
        dl[k] = 0;
    for (int k = 1; k < n; ++k)
        fx_add_double(dl, -parts[k] * pow2(-E)); /* exact scaling (normal) or negligible */
    fx_mul(delta, dl, r0);
    fx_set_int(one, 1);
    fx_copy(t, one); /* 1 - delta (1 - delta (1 - delta (1 - delta))) */
    for (int k = 0; k < 4; ++k) {
        Fx u;
        fx_mul(u, delta, t);
        sub_n<kL>(t, one, u);
    }
    fx_mul(r, r0, t);
    fx_mul(w, r, r);
    {
        int sh = 2 * E;
        if (sh >= 320) {
            for (int k = 0; k < kL; ++k)
                w[k] = 0;
        } else {
            while (sh >= 64) {
                for (int k = kL - 1; k > 0; --k)
                    w[k] = w[k - 1];
                w[0] = 0;
                sh -= 64;
            }
            fx_shift(w, -sh);
        }
    }
    for (int k = 0; k < kL; ++k)
        h[k] = 0;
    for (int k = 35; k >= 0; --k) {
        const uint64_t odd = 2 * static_cast<uint64_t>(k) + 1;
        Fx u;
        sub_n<kL>(u, one, h);
        fx_mul(u, u, w);
        fx_scale(u, odd, 0, 1);
        fx_copy(h, u);
    }
    Fx S, P, D, l2;
    sub_n<kL>(S, one, h);
    fx_mul(P, S, r);
    fx_ln(D, P);
    fx_set_frac256(c, vrq::rounded::kC256);
    sub_n<kL>(D, c, D);
    fx_set_frac256(l2, kLn2_256);
    fx_scale(l2, static_cast<uint64_t>(E), 0, 1);
    add_n<kL>(D, D, l2); /* D = C - ln P + E ln 2 */
    const int s = E > 20 ? E - 20 : 0;
    Fx X, V;
    for (int k = 0; k < kL; ++k)
        X[k] = 0;
    for (int k = 0; k < n; ++k)
        fx_add_double(X, -parts[k] * pow2(-s));
    fx_mul(V, X, X);
    fx_scale(V, 1, 1, 1); /* X'^2/2 */
    {
        int sh = 2 * s;
        if (sh >= 320) {
            for (int k = 0; k < kL; ++k)
                D[k] = 0;
        } else {
            while (sh >= 64) {
                for (int k = kL - 1; k > 0; --k)
                    D[k] = D[k - 1];
                D[0] = 0;
                sh -= 64;
            }
            fx_shift(D, -sh);
        }
    }
    add_n<kL>(V, V, D);
    fx_neg(V);
    const int err_log2 = -187 - 2 * s > -295 ? -187 - 2 * s : -295;
    fx_value(V, err_log2, 2 * s, v);
}

/* The accurate path for a finite x < kCdfZeroFrom, |x| < kRuleFrom. */
[[gnu::noinline]] double log_cdf_accurate(double x, bool *inconclusive)
{
    const double ax = from_bits(to_bits(x) & kAbsMask);
    if (!(ax < kFarFrom) && x < 0)
        return far_accurate(ax, inconclusive);
    double parts[8];
    cdf_parts(ax, parts);
    return x > 0 ? upper_accurate(parts, 8, inconclusive) : lower_accurate(parts, 8, inconclusive);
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

namespace vrq::rounded::log_cdf_core {
inline namespace VRQ_ERFC_CORE_BUILD {

void log_cdf_accurate_value(const double *parts, int n, LogCdfFixed *v)
{
    const double x0 = parts[0];
    if (x0 > tb::kCdfZeroFrom) {
        v->zero = true;
        return;
    }
    if (x0 <= -kFarFrom) {
        far_value(parts, n, v);
        return;
    }
    double z[32];
    const int m = z_parts(parts, n, x0 > 0 ? 1.0 : -1.0, z);
    if (x0 > 0)
        upper_value(z, m, v);
    else
        lower_value(z, m, v);
}

/* The comparison of the value with L (see the header).
 *  - The argument's own error delta moves ln Phi by at most F |ln Phi|
 *    rel: for x <= 0, d ln Phi/dx <= |x| + 1 and |ln Phi| >= max(ln 2,
 *    x^2/2), so (|x| + 1)|x| <= 4 |ln Phi|; for x > 0, d ln Phi/dx <= 2
 *    phi(x) and |ln Phi| >= Q(x) >= phi(x) x/(x^2 + 1), so the move is at
 *    most 2 (x^2 + 1)|ln Phi| rel.  F = 4 or 2 (x0^2 + 2), applied to m
 *    (as a double, 1.01 for its roundings) and added to err with two units
 *    more.
 *  - |L| placed on the value's grid: Lq = floor(|L| 2^-e), |L| 2^-e in
 *    [Lq, Lq + 1); |L| >= 2^(256 + e) exceeds m + err: +1.  m + err < Lq:
 *    |ln Phi| < |L|, +1; m - err >= Lq + 1: -1; else undecided, the sign by
 *    m against Lq. */
int log_cdf_fixed_sign(const LogCdfFixed &v, double x0, double L, double rel, bool *undecided)
{
    using namespace vrq_fixed;
    *undecided = false;
    if (v.zero)
        return 1;
    const double F = x0 > 0 ? 2.0 * (x0 * x0 + 2.0) : 4.0;
    const double mtop = static_cast<double>(v.m[0]) * 0x1p192 + static_cast<double>(v.m[1]) * 0x1p128 +
                        static_cast<double>(v.m[2]) * 0x1p64;
    uint64_t ex[4], err[4];
    vrq::rounded::place(mtop * F * rel * 1.01 + 2.0, 0, ex);
    add_n<4>(err, v.err, ex);
    const uint64_t lb = to_bits(L) & kAbsMask;
    const int bl = static_cast<int>(lb >> 52);
    const int eL = bl != 0 ? bl - 1023 : -1011 - __builtin_clzll(lb); /* |L| in [2^eL, 2^(eL+1)) */
    if (eL + 1 > 256 + v.e)
        return 1;
    uint64_t Lq[4], hi[4], lo[4], Lq1[4];
    vrq::rounded::place(L, v.e, Lq);
    const uint64_t carry = add_n<4>(hi, v.m, err);
    if (!carry && cmp_n<4>(hi, Lq) < 0)
        return 1;
    const uint64_t one[4] = {0, 0, 0, 1};
    add_n<4>(Lq1, Lq, one);
    if (!sub_n<4>(lo, v.m, err) && cmp_n<4>(lo, Lq1) >= 0)
        return -1;
    *undecided = true;
    return cmp_n<4>(v.m, Lq) > 0 ? -1 : 1;
}

double log_cdf_accurate_parts(const double *parts, int n, bool *inconclusive)
{
    LogCdfFixed v;
    log_cdf_accurate_value(parts, n, &v);
    return round_fixed(v, inconclusive);
}

} // namespace VRQ_ERFC_CORE_BUILD
} // namespace vrq::rounded::log_cdf_core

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
/* log_cdf_core.h's two entries: the accurate path for x as parts, and the
 * fast value (without FMA) for x = x0 + x1. */
extern "C" double vrq_test_norm_log_cdf_parts(const double *parts, int n, int *inconclusive)
{
    bool inc = false;
    const double r = vrq::rounded::log_cdf_core::log_cdf_accurate_parts(parts, n, &inc);
    *inconclusive = inc ? 1 : 0;
    return r;
}
extern "C" void vrq_test_norm_log_cdf_fast_parts(int level, double x0, double x1, double *hi, double *lo, int *e,
                                                 double *err, int *relative)
{
    using PA = vrq::rounded::PlainArith;
    const LogCdfFast f = level == 1 ? log_cdf_fast<PA, true>(x0, x1) : log_cdf_fast<PA, false>(x0, x1);
    *hi = f.hi;
    *lo = f.lo;
    *e = f.e;
    *err = f.err;
    *relative = f.relative ? 1 : 0;
}
#else
extern "C" double vrq_norm_log_cdf(double x) { return log_cdf_pick(vrq::rounded::use_fma(), x); }
extern "C" double vrq_norm_log_sf(double x) { return log_cdf_pick(vrq::rounded::use_fma(), -x); }
#endif
