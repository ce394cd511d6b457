/* ig_cdf_lanes: the inverse Gaussian distribution function in standardised
 * arguments on the lanes, ig_cdf's chain in every lane (internal; compiled
 * once per target through batch_simd.h).
 *
 * Method.  ig_cdf's chain: r = sqrt a, s = 1/r, t = sqrt b,
 * d = ((r + s) t)/sqrt 2, then the second term by masks, each branch
 * evaluated only if some lane takes it: for d > 4 Cody's asymptotic erfc
 * with e^{2b} folded into the exponent -((d^2 - b) - b) (capped at 0, and
 * the term 0 below the exponent floor), otherwise vrq_half(e^{2b} erfc(d));
 * the result Phi(t (r - s)) plus that term, +0 for a = 0 or NaN.  The two
 * branches' exponentials are one call on the lanes (each lane's own
 * argument).  The
 * exponentials, erfc and Phi come from their lanes, and a lane that leaves
 * one of their fast paths is recomputed by that step's scalar routine
 * (batch/lanes_patch.h), so every lane is decided here but those with a
 * NaN b and a number a, which take the scalar ig_cdf (its NaN result's bits
 * follow its operand order).
 *
 * Accuracy: that of ig_cdf, bit for bit (tests/batch: bit identity on every
 * target).
 * References: inverse_gaussian/ig_cdf.cpp; W. J. Cody's erfc (normal/cody_erf.h). */
#ifndef VRQWUERF_BATCH_LANES_IG_CDF_H
#define VRQWUERF_BATCH_LANES_IG_CDF_H

#include "batch/lanes.h"
#include "batch/lanes_erf.h"
#include "batch/lanes_log_tails.h"
#include "batch/lanes_mills.h"
#include "batch/lanes_patch.h"
#include "normal/cody_erf.h"
#include "normal/constants.h"
#include <vrqwuerf/kernel.h>

namespace vrq::batch::HWY_NAMESPACE {

/* in = {a, b}; out[0] = ig_cdf(a, b). */
inline M ig_cdf_lanes(Df d, const V *in, V *out)
{
    const V a = in[0];
    const V b = in[1];
    const V zero = hn::Zero(d);
    const V one = hn::Set(d, 1.0);
    const M none = hn::Or(hn::Eq(a, zero), hn::IsNaN(a));
    const V r = hn::Sqrt(a);
    const V s = hn::Div(one, r);
    const V t = hn::Sqrt(b);
    const V dv = hn::Mul(hn::Mul(hn::Add(r, s), t), hn::Set(d, vrq::kInvSqrt2));
    const M beyond = hn::Gt(dv, hn::Set(d, vrq::kErfcTailBound));
    const M tail = hn::AndNot(none, beyond);
    const M inner = hn::AndNot(none, hn::Not(beyond));
    /* One exponential serves both branches: exp(x) of the folded exponent
     * x for d > 4 (x at or above the floor), exp(2b) otherwise. */
    V x = zero;
    V ratio = zero;
    M above_floor = mask_none(d);
    if (any_lane(d, tail)) {
        const V u = hn::Mul(dv, dv);
        const V z = hn::Div(one, u);
        x = hn::Neg(hn::Sub(hn::Sub(u, b), b));
        x = hn::IfThenZeroElse(hn::Gt(x, zero), x);
        ratio = erfc_asymptotic_ratio(d, PV<1>{{z}}).v[0];
        above_floor = hn::Ge(x, hn::Set(d, vrq::kExpNormalFloor));
    }
    const V ex = vrq_exp_lanes(d, hn::IfThenElse(hn::And(tail, above_floor), x,
                                                hn::IfThenElseZero(inner, hn::Add(b, b))));
    V e = zero;
    if (any_lane(d, tail)) {
        const V term = hn::Mul(hn::Sub(hn::Set(d, vrq::cody::kInvSqrtPi), ratio), hn::Div(ex, dv));
        e = hn::Mul(hn::IfThenElseZero(above_floor, term), hn::Set(d, 0.5));
    }
    if (any_lane(d, inner)) {
        const V ec = exact_lanes<erfc_one, nd_erfc>(d, hn::IfThenElseZero(inner, dv));
        e = hn::IfThenElse(inner, half_lanes<1>(d, PV<1>{{hn::Mul(ex, ec)}}).v[0], e);
    }
    const V phi = exact_lanes<cdf_one, nd_cdf>(d, hn::IfThenElseZero(hn::Not(none), hn::Mul(t, hn::Sub(r, s))));
    out[0] = hn::IfThenZeroElse(none, hn::Add(phi, e));
    /* A NaN b meets the NaN of sqrt(a) for a < 0 in the same operations:
     * which one the result carries is the scalar routine's operand order. */
    return hn::Or(none, hn::Not(hn::IsNaN(b)));
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
