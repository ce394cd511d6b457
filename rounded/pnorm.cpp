/* vrq_pnorm: the normal distribution function with location mu and scale
 * sigma, Phi(z) (lower tail) or 1 - Phi(z) = Phi(-z) (upper tail),
 * correctly rounded to nearest (ties to even) for the exact z = (x - mu)/
 * sigma, with R's conventions for the edges (include/vrqwuerf/rounded.h).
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
 * Accuracy: correctly rounded; measured against MPFR at the exact rational z
 * by tests/rounded (pnorm_test.cpp; counts in docs/rounded.md).
 *
 * References: A. Ziv, ACM TOMS 17 (1991) 410-423; R's nmath/pnorm.c for the
 * edge rules. */
#include "platform/fp_guard.h"
#include "rounded/arith.h"
#include "rounded/erfc_core.h"
#include "rounded/norm_loc_scale.h"
#include <vrqwuerf/rounded.h>

#include <cstdint>

#if defined(VRQ_ROUNDED_TEST_HOOKS)
extern "C" {
unsigned long long vrq_test_pnorm_fast1_fails = 0;
unsigned long long vrq_test_pnorm_fast_fails = 0;
unsigned long long vrq_test_pnorm_accurate_fails = 0;
}
#define VRQ_PNORM_COUNT(c) (++vrq_test_pnorm_##c)
#else
#define VRQ_PNORM_COUNT(c) ((void)0)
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

/* R's rules (nmath/pnorm.c), then the finite case; log_p = 0. */
template <class A>
[[gnu::always_inline]] inline double pnorm_eval(double x, double mu, double sigma, int lower_tail)
{
    if (__builtin_isnan(x) || __builtin_isnan(mu) || __builtin_isnan(sigma)) [[unlikely]]
        return x + mu + sigma;
    if (__builtin_isinf(x) && x == mu)
        return __builtin_nan(""); /* x - mu undefined */
    if (sigma < 0.0)
        return __builtin_nan("");
    const double below = lower_tail ? 0.0 : 1.0; /* x < mu */
    const double above = lower_tail ? 1.0 : 0.0;
    if (sigma == 0.0 || __builtin_isinf(x) || __builtin_isinf(mu) || __builtin_isinf(sigma)) {
        if (sigma != 0.0 && !__builtin_isinf(x) && !__builtin_isinf(mu))
            return 0.5; /* sigma = +inf, finite x - mu: z = 0 */
        return x < mu ? below : above;
    }
    const StdArg z = vrq::rounded::standardise<A>(x, mu, vrq::rounded::decompose_sigma(sigma));
    const double sgn = lower_tail ? 1.0 : -1.0;
    switch (z.kind) {
    case ZKind::Zero:
    case ZKind::Tiny:
        return 0.5; /* |Phi(y) - 1/2| < 2^-600 */
    case ZKind::Huge:
        return sgn * z.z0 < 0.0 ? 0.0 : 1.0;
    case ZKind::Finite:
        break;
    }
    return phi_of<A>(z, sgn);
}

#if VRQ_ROUNDED_HAS_FMA_INSTANCE
VRQ_ROUNDED_FMA_TARGET double pnorm_fma(double x, double mu, double sigma, int lower_tail)
{
    return pnorm_eval<vrq::rounded::FmaArith>(x, mu, sigma, lower_tail);
}
#endif
double pnorm_plain(double x, double mu, double sigma, int lower_tail)
{
    return pnorm_eval<vrq::rounded::PlainArith>(x, mu, sigma, lower_tail);
}
inline double pnorm_pick(bool fma, double x, double mu, double sigma, int lower_tail)
{
#if VRQ_ROUNDED_HAS_FMA_INSTANCE
    if (fma)
        return pnorm_fma(x, mu, sigma, lower_tail);
#else
    (void)fma;
#endif
    return pnorm_plain(x, mu, sigma, lower_tail);
}

} // namespace

#if defined(VRQ_ROUNDED_TEST_HOOKS)
/* path 1: the fused multiply-add instance (the caller checks the CPU), 0: without. */
extern "C" double vrq_test_pnorm(int path, double x, double mu, double sigma, int lower_tail)
{
    return pnorm_pick(path == 1, x, mu, sigma, lower_tail);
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
    if (log_p)
        return __builtin_nan(""); /* the logarithmic forms are not provided */
    return pnorm_pick(vrq::rounded::use_fma(), x, mu, sigma, lower_tail);
}
#endif
