/* cdf_diff_lanes: Phi(a) - Phi(b) on the lanes, nd_cdf_diff's chain in
 * every lane (internal; compiled once per target through batch_simd.h).
 *
 * Method.  nd_cdf_diff's branches by masks, each evaluated only if some
 * lane takes it: for |a - b| >= 1e-4 the difference Phi(x1) - Phi(x2) with
 * (x1, x2) = (-b, -a) where a and b are both positive and (a, b) otherwise,
 * Phi from its lanes (cdf_pack, both values
 * interleaved); closer together (and NaN) the Taylor
 * series in h about b (normal/cdf_diff_series.h) in the same Horner order,
 * times exp(-b^2/2)/sqrt(2 pi), a NaN series value with finite b and h
 * giving +0.  A lane whose Phi or exponential leaves its fast path is
 * recomputed by that step's scalar routine (batch/lanes_patch.h), so every
 * lane is decided here.
 *
 * Accuracy: that of nd_cdf_diff, bit for bit (tests/batch: bit identity on
 * every target).
 * References: normal/nd_cdf_diff.cpp. */
#ifndef VRQWUERF_BATCH_LANES_CDF_DIFF_H
#define VRQWUERF_BATCH_LANES_CDF_DIFF_H

#include "batch/lanes.h"
#include "batch/lanes_mills.h"
#include "batch/lanes_patch.h"
#include "normal/cdf_diff_series.h"
#include "normal/constants.h"
#include <vrqwuerf/kernel.h>

namespace vrq::batch::HWY_NAMESPACE {

/* in = {a, b, h}; out[0] = Phi(a) - Phi(b). */
inline M cdf_diff_lanes(Df d, const V *in, V *out)
{
    using namespace vrq::cdf_diff;
    const V a = in[0];
    const V b = in[1];
    const V h = in[2];
    const V zero = hn::Zero(d);
    const M far = hn::Ge(hn::Abs(hn::Sub(a, b)), hn::Set(d, kCloseBound));
    V r = zero;
    if (any_lane(d, far)) {
        const M upper = hn::And(hn::Gt(a, zero), hn::Gt(b, zero));
        const V x1 = hn::IfThenElseZero(far, hn::IfThenElse(upper, hn::Neg(b), a));
        const V x2 = hn::IfThenElseZero(far, hn::IfThenElse(upper, hn::Neg(a), b));
        /* both Phi chains interleaved (a pack of two vectors) */
        PM<2> ok2;
        const PV<2> p = cdf_pack<2>(d, PV<2>{{x1, x2}}, ok2);
        r = hn::Sub(patch_lanes<nd_cdf>(d, x1, p.v[0], ok2.v[0]), patch_lanes<nd_cdf>(d, x2, p.v[1], ok2.v[1]));
    }
    const M close = hn::Not(far);
    if (any_lane(d, close)) {
        const V sixth = hn::Set(d, kSixth);
        const V minus_half = hn::Set(d, kMinusHalf);
        const V s = hn::Mul(b, b);
        const V t4 = hn::Add(hn::Sub(hn::Set(d, kFortieth), hn::Mul(hn::Set(d, kTwentieth), s)),
                             hn::Mul(hn::Mul(s, s), hn::Set(d, kOneTwentieth)));
        const V t3 = hn::Add(hn::Sub(hn::Mul(hn::Set(d, kEighth), b),
                                     hn::Mul(hn::Mul(b, hn::Set(d, kTwentyFourth)), s)),
                             hn::Mul(t4, h));
        const V t2 = hn::Add(hn::Sub(hn::Mul(sixth, s), sixth), hn::Mul(t3, h));
        const V t1 = hn::Add(hn::Mul(minus_half, b), hn::Mul(t2, h));
        const V p = hn::Mul(hn::Add(hn::Mul(t1, h), hn::Set(d, 1.0)), h);
        const V e = vrq_exp_lanes(d, hn::IfThenElseZero(close, hn::Mul(s, minus_half)));
        const V series = hn::Mul(hn::Mul(e, hn::Set(d, vrq::kInvSqrt2Pi)), p);
        const M to_zero = hn::And(hn::IsNaN(series), hn::And(hn::IsFinite(b), hn::IsFinite(h)));
        r = hn::IfThenElse(close, hn::IfThenZeroElse(to_zero, series), r);
    }
    out[0] = r;
    return mask_all(d);
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
