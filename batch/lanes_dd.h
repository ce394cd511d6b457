/* Double-double arithmetic on the lanes (internal; compiled once per target
 * through batch_simd.h): normal/double_double.h's two_sum, fast_two_sum,
 * split, two_prod, add, mul and half_square, each the same sequence of
 * rounded operations in every lane (no fused multiply-add), so every lane
 * gives the scalar helpers' bits.
 *
 * References: T. J. Dekker, Numer. Math. 18 (1971) 224-242; D. E. Knuth,
 * TAOCP vol. 2, 4.2.2 (as in normal/double_double.h). */
#ifndef VRQWUERF_BATCH_LANES_DD_H
#define VRQWUERF_BATCH_LANES_DD_H

#include "batch/lanes.h"
#include "normal/double_double.h"

namespace vrq::batch::HWY_NAMESPACE {

struct VDD {
    V hi;
    V lo;
};

inline VDD dd_const(Df d, vrq::dd::DD c) { return {hn::Set(d, c.hi), hn::Set(d, c.lo)}; }

inline VDD two_sum_lanes(V a, V b)
{
    const V s = hn::Add(a, b);
    const V bb = hn::Sub(s, a);
    const V e = hn::Add(hn::Sub(a, hn::Sub(s, bb)), hn::Sub(b, bb));
    return {s, e};
}

inline VDD fast_two_sum_lanes(V a, V b)
{
    const V s = hn::Add(a, b);
    return {s, hn::Sub(b, hn::Sub(s, a))};
}

inline VDD split_lanes(Df d, V a)
{
    const V c = hn::Mul(hn::Set(d, vrq::dd::kSplitter), a);
    const V hi = hn::Sub(c, hn::Sub(c, a));
    return {hi, hn::Sub(a, hi)};
}

inline VDD two_prod_lanes(Df d, V a, V b)
{
    const V p = hn::Mul(a, b);
    const VDD as = split_lanes(d, a);
    const VDD bs = split_lanes(d, b);
    const V e = hn::Add(hn::Add(hn::Add(hn::Sub(hn::Mul(as.hi, bs.hi), p), hn::Mul(as.hi, bs.lo)),
                                hn::Mul(as.lo, bs.hi)),
                        hn::Mul(as.lo, bs.lo));
    return {p, e};
}

inline VDD add_lanes(VDD x, V y)
{
    const VDD s = two_sum_lanes(x.hi, y);
    return fast_two_sum_lanes(s.hi, hn::Add(s.lo, x.lo));
}

inline VDD add_lanes(VDD x, VDD y)
{
    const VDD s = two_sum_lanes(x.hi, y.hi);
    const VDD t = two_sum_lanes(x.lo, y.lo);
    const VDD u = fast_two_sum_lanes(s.hi, hn::Add(s.lo, t.hi));
    return fast_two_sum_lanes(u.hi, hn::Add(u.lo, t.lo));
}

inline VDD neg_lanes(VDD x) { return {hn::Neg(x.hi), hn::Neg(x.lo)}; }

inline VDD mul_lanes(Df d, VDD x, V y)
{
    const VDD p = two_prod_lanes(d, x.hi, y);
    return fast_two_sum_lanes(p.hi, hn::Add(p.lo, hn::Mul(x.lo, y)));
}

inline VDD mul_lanes(Df d, VDD x, VDD y)
{
    const VDD p = two_prod_lanes(d, x.hi, y.hi);
    return fast_two_sum_lanes(p.hi, hn::Add(p.lo, hn::Add(hn::Mul(x.hi, y.lo), hn::Mul(x.lo, y.hi))));
}

inline VDD half_square_lanes(Df d, V x) { return two_prod_lanes(d, x, hn::Mul(hn::Set(d, 0.5), x)); }

} // namespace vrq::batch::HWY_NAMESPACE

#endif
