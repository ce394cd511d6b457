/* The standardised argument z = (x - mu)/sigma of the location/scale forms
 * (vrq_dnorm, vrq_pnorm, vrq_qnorm; internal), kept exact as a sum of
 * doubles, and sigma's binary decomposition.
 *
 * Method, for finite x, mu and 0 < sigma < inf:
 *  - sigma = m 2^es with m in [1, 2) (subnormal sigma first scaled by 2^64).
 *  - x - mu = d0 + d1 exactly (two-sum); where |x| or |mu| exceeds 2^1022
 *    (so that x - mu could overflow), x/2 - mu/2 (exact but for a
 *    subnormal operand's last bit, which lies 2^-2097 below the other
 *    operand: no weight, but z then does not count as exact), the factor
 *    2 kept in the scale; decided before the arithmetic, so no overflow or
 *    invalid flag is raised.
 *  - a0 + b0 = (d0 + d1) 2^-es exactly (a0 normal: |z| in [2^-600, 2^600];
 *    outside, z is "huge" or "tiny", below), so z = (a0 + b0)/m.
 *  - Four quotient steps: q_i = RN(a_i/m); rho = a_i - q_i m is a double
 *    (the remainder of a correctly rounded quotient, no underflow: |rho| >=
 *    2^-960 is checked) and is computed exactly as (a_i - p) - pe with
 *    p + pe = q_i m exactly (A::two_prod: the same bits with and without
 *    FMA), a_i - p exact by Sterbenz's lemma; (a_(i+1), b_(i+1)) =
 *    two_sum(rho, b_i), the remainder a_(i+1) + b_(i+1) = a_i + b_i - q_i m
 *    exactly.
 *  - Bound: |rho| <= 2^-53 |q_i| m <= 2^-53 (1 + 2^-53) |a_i|, |b_i| <=
 *    2^-53 |a_i| (a two-sum's low part), so |a_(i+1)| <= 2^-52 (1 + 2^-52)
 *    |a_i| and the remainder r = (a_4 + b_4)/m after four steps is below
 *    2^-207.99 |z|: z = q0 + q1 + q2 + q3 + r.  |q1| <= 2^-51.99 |z|,
 *    |q2| <= 2^-103.9 |z|, |q3| <= 2^-155.9 |z|.
 *  - The fast paths take z0 + z1 = two_sum(q0, q1) with z1 = RN(z1 + q2):
 *    |z1| <= 2^-52.99 |z0| and |z0 + z1 - z| <= 2^-105.9 |z| (the rounding
 *    of z1 + q2, 2^-106 |z|, and q3 + r).
 *  - exact: r = 0 (every step exact and the last remainder zero), so z =
 *    q0 + q1 + q2 + q3 exactly; this holds for instance whenever sigma is a
 *    power of 2 (then z = d0' + d1', q2 = q3 = 0).
 * z = 0 exactly (x = mu) is its own kind; |z| > 2^599 is "huge" (q0 its
 * sign and rough size) and |z| < 2^-599 "tiny" (q0 = z within 2^-52
 * relative, the rest zero), where no routine needs more. */
#ifndef VRQWUERF_ROUNDED_NORM_LOC_SCALE_H
#define VRQWUERF_ROUNDED_NORM_LOC_SCALE_H

#include "platform/fp_guard.h"
#include "rounded/arith.h"

#include <cstdint>

namespace vrq::rounded {

enum class ZKind { Zero, Finite, Huge, Tiny };

struct Sigma {
    double m;         /* in [1, 2) */
    std::int64_t e;   /* sigma = m 2^e */
    std::uint64_t mi; /* m 2^52, an integer in [2^52, 2^53) */
};

struct StdArg {
    ZKind kind;
    bool exact;  /* z = q[0] + ... + q[3] exactly */
    double q[4]; /* z = q[0] + ... + q[3] + r, |r| <= 2^-207.99 |z| */
    double z0, z1; /* the fast paths' z within 2^-105.9 |z| */
};

/* x 2^t for |t| <= 2200, in two exact steps wherever x 2^t is normal. */
inline double scale2(double x, std::int64_t t)
{
    const std::int64_t t1 = t / 2, t2 = t - t / 2;
    return (x * pow2(t1)) * pow2(t2);
}

/* The unbiased exponent of a finite non-zero double (subnormals included). */
inline std::int64_t exponent_of(double d)
{
    const std::uint64_t b = to_bits(d) & 0x7fffffffffffffffULL;
    const int biased = static_cast<int>(b >> 52);
    if (biased != 0)
        return biased - 1023;
    return -1011 - __builtin_clzll(b); /* b 2^-1074, msb at bit 63 - clz */
}

/* sigma > 0 finite. */
inline Sigma decompose_sigma(double sigma)
{
    Sigma s;
    std::int64_t adj = 0;
    std::uint64_t b = to_bits(sigma);
    if ((b >> 52) == 0) { /* subnormal */
        b = to_bits(sigma * 0x1p64);
        adj = -64;
    }
    s.e = static_cast<std::int64_t>(b >> 52) - 1023 + adj;
    s.mi = (b & 0x000fffffffffffffULL) | 0x0010000000000000ULL;
    s.m = from_bits((b & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
    return s;
}

/* z = (x - mu)/sigma for finite x, mu and sigma = S.m 2^S.e > 0. */
template <class A>
[[gnu::always_inline]] inline StdArg standardise(double x, double mu, const Sigma &S)
{
    StdArg z;
    z.exact = false;
    z.q[0] = z.q[1] = z.q[2] = z.q[3] = 0.0;
    z.z0 = z.z1 = 0.0;
    std::int64_t t = -S.e;
    DD d;
    bool halved_exact = true;
    if (__builtin_fabs(x) > 0x1p1022 || __builtin_fabs(mu) > 0x1p1022) [[unlikely]] {
        /* x - mu may overflow: halved first (decided before any arithmetic
         * that could raise the overflow or invalid flag) */
        const double hx = 0.5 * x, hm = 0.5 * mu;
        halved_exact = hx * 2.0 == x && hm * 2.0 == mu;
        d = vrq::dd::two_sum(hx, -hm);
        ++t;
    } else {
        d = vrq::dd::two_sum(x, -mu);
    }
    if (d.hi == 0.0) {
        z.kind = ZKind::Zero;
        z.exact = true;
        return z;
    }
    const std::int64_t ez = exponent_of(d.hi) + t;
    if (ez > 600) {
        z.kind = ZKind::Huge;
        z.q[0] = z.z0 = d.hi > 0 ? 0x1p600 : -0x1p600;
        return z;
    }
    if (ez < -600) {
        z.kind = ZKind::Tiny;
        /* d.hi 2^t with |.| < 2^-599 may be subnormal: formed at 2^600 */
        const double a = scale2(d.hi, t + 600) / S.m;
        z.q[0] = z.z0 = a * 0x1p-600;
        return z;
    }
    z.kind = ZKind::Finite;
    double a = scale2(d.hi, t); /* exact: normal */
    double b = scale2(d.lo, t);
    bool exact = halved_exact && scale2(b, -t) == d.lo; /* b lost no bits */
    for (int i = 0; i < 4; ++i) {
        const double q = a / S.m;
        const DD p = A::two_prod(q, S.m);
        const double rho = (a - p.hi) - p.lo;
        if (rho != 0.0 && __builtin_fabs(rho) < 0x1p-960)
            exact = false;
        const DD n = vrq::dd::two_sum(rho, b);
        z.q[i] = q;
        a = n.hi;
        b = n.lo;
    }
    z.exact = exact && a == 0.0 && b == 0.0;
    const DD s = vrq::dd::two_sum(z.q[0], z.q[1]);
    z.z0 = s.hi;
    z.z1 = s.lo + z.q[2];
    return z;
}

/* z = (xh + xl - mu)/sigma for finite xh, xl, mu (|xl| <= ulp(xh)) and
 * sigma = S.m 2^S.e > 0, where xh + xl is a midpoint between two doubles
 * (the quantile's rounding decisions).  The same steps as standardise with
 * the remainder kept as three doubles: xh + xl - mu = a0 + b0 + c0 exactly
 * (three two-sums), then per step rho = a - q m exact as there and (a, b, c)
 * = two_sum(rho, x1) and y1 from x1 + y1 = two_sum(b, c): the remainder
 * stays exact, |b| <= 2^-53 |a| and |c| <= 2^-53 |x1|, and it shrinks by
 * about 2^-52 per step (|a'| <= 2^-52 (1 + 2^-50) |a| + |c|, |c'| <=
 * 2^-105 |a|): after four steps r <= 2^-206 |z| (the first c0 below
 * 2^-104 |a0|).  No exact flag; the kinds as for standardise. */
template <class A>
[[gnu::always_inline]] inline StdArg standardise_dd(double xh, double xl, double mu, const Sigma &S)
{
    StdArg z;
    z.exact = false;
    z.q[0] = z.q[1] = z.q[2] = z.q[3] = 0.0;
    z.z0 = z.z1 = 0.0;
    std::int64_t t = -S.e;
    double h = xh, l = xl, m = mu;
    if (__builtin_fabs(xh) > 0x1p1021 || __builtin_fabs(mu) > 0x1p1021) [[unlikely]] {
        /* the difference (or the midpoint beyond DBL_MAX) may overflow:
         * halved first */
        h *= 0.5;
        l *= 0.5;
        m *= 0.5;
        ++t;
    }
    const DD d = vrq::dd::two_sum(h, -m);
    const DD e = vrq::dd::two_sum(d.lo, l);
    const DD f = vrq::dd::two_sum(d.hi, e.hi);
    if (f.hi == 0.0 && f.lo == 0.0 && e.lo == 0.0) {
        z.kind = ZKind::Zero;
        z.exact = true;
        return z;
    }
    const DD g = vrq::dd::two_sum(f.hi, f.lo + e.lo); /* for the size only */
    const std::int64_t ez = exponent_of(g.hi) + t;
    if (ez > 600) {
        z.kind = ZKind::Huge;
        z.q[0] = z.z0 = g.hi > 0 ? 0x1p600 : -0x1p600;
        return z;
    }
    if (ez < -600) {
        z.kind = ZKind::Tiny;
        const double a = scale2(g.hi, t + 600) / S.m;
        z.q[0] = z.z0 = a * 0x1p-600;
        return z;
    }
    z.kind = ZKind::Finite;
    double a = scale2(f.hi, t), b = scale2(f.lo, t), c = scale2(e.lo, t);
    for (int i = 0; i < 4; ++i) {
        const double q = a / S.m;
        const DD p = A::two_prod(q, S.m);
        const double rho = (a - p.hi) - p.lo;
        const DD x1 = vrq::dd::two_sum(b, c);
        const DD n = vrq::dd::two_sum(rho, x1.hi);
        z.q[i] = q;
        a = n.hi;
        b = n.lo;
        c = x1.lo;
    }
    const DD s = vrq::dd::two_sum(z.q[0], z.q[1]);
    z.z0 = s.hi;
    z.z1 = s.lo + z.q[2];
    return z;
}

} // namespace vrq::rounded

#endif
