/* The arithmetic of the correctly rounded family on the lanes (internal;
 * compiled once per target through batch_simd.h): rounded/arith.h's
 * policy as one choice per target.
 *
 *  - kLaneFma: the target's MulAdd is one fused instruction (Highway's
 *    HWY_NATIVE_FMA: avx2 and avx512 imply FMA3, neon on aarch64 has it);
 *    not on sse4 (or where Highway's FMA is disabled).
 *  - lane_two_prod(a, b) = (p, e), p = RN(a b), e = a b - p exactly:
 *    MulSub(a, b, p) where kLaneFma (FmaArith's product), else Dekker's
 *    product (dd_two_prod, PlainArith's), exact wherever the scalar
 *    routines' products are.
 *  - lane_mul_add(a, b, c) = a b + c rounded once (kLaneFma) or twice: the
 *    family's error bounds count A::mul_add as two roundings, so either
 *    stays within them.
 *  - lane_round_test(hi, lo, err): Ziv's test, both ends hi + (lo -+ err)
 *    rounding alike; the lower end is the rounded value.
 * A lane that passes its routine's rounding test holds the correctly
 * rounded value, which is the scalar routine's result whichever instance
 * it runs: the lanes give the scalar bits without running its operations
 * bit for bit. */
#ifndef VRQWUERF_BATCH_LANES_ROUNDED_H
#define VRQWUERF_BATCH_LANES_ROUNDED_H

#include "batch/lanes.h"
#include "batch/lanes_dd.h"
#include "batch/lanes_pack.h"

#include <hwy/highway.h>

namespace vrq::batch::HWY_NAMESPACE {

constexpr bool kLaneFma = HWY_NATIVE_FMA != 0;

template <class A, class B>
HWY_INLINE DDFor<A, B> lane_two_prod(Df d, const A &a, const B &b)
{
    if constexpr (kLaneFma) {
        const auto p = pk::Mul(a, b);
        return {p, pk::MulSub(a, b, p)};
    } else {
        return dd_two_prod(d, a, b);
    }
}

template <class A, class B, class C>
HWY_INLINE auto lane_mul_add(const A &a, const B &b, const C &c)
{
    if constexpr (kLaneFma)
        return pk::MulAdd(a, b, c);
    else
        return pk::Add(pk::Mul(a, b), c);
}

/* The rounded value (hi + (lo - err)) and whether hi + (lo + err) rounds
 * to the same double. */
template <class T, class E>
HWY_INLINE auto lane_round_test(const T &hi, const T &lo, const E &err, T &rounded)
{
    rounded = pk::Add(hi, pk::Sub(lo, err));
    return pk::Eq(rounded, pk::Add(hi, pk::Add(lo, err)));
}

/* F on each member of a pack, for unary_pack (batch_simd.h): K vectors'
 * chains in one step of the loop, each a plain-vector call. */
template <V (*F)(Df, V, M &), size_t K>
HWY_INLINE PV<K> each_member(Df d, const PV<K> &x, PM<K> &ok)
{
    PV<K> r;
    for (size_t k = 0; k < K; ++k)
        r.v[k] = F(d, x.v[k], ok.v[k]);
    return r;
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
