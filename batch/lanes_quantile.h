/* quantile_lanes: the standard normal quantile nd_quantile on the lanes
 * (internal; compiled once per target through batch_simd.h).
 *
 * Method.  normal/nd_quantile.cpp's chain in every lane, with its constants
 * (normal/constants.h, normal/quantile_fit.h): for p >= 1e-16,
 * a = p > 0.5 ? 1 - p : p and c = sqrt(-2 ln a) - kC0 with the vector log
 * (log_lanes, vrq_log's fast path) and the vector square root (IEEE
 * correctly rounded, as vrq_sqrt is), then the central fit (a > 0.01) or
 * the tail fit by masks, in quantile_fit.h's Horner order, each evaluated
 * only if some lane needs it, and the sign of p - 0.5 by negation.  p = 0,
 * NaN and p = 1 take their edge values by masks.  0 < p < 1e-16 takes the
 * lower tail's refinement on the lanes (quantile_tail_lanes,
 * batch/lanes_quantile_tail.h), run only if some lane needs it.
 * Not ok (the lane takes the scalar nd_quantile): p < 0, p > 1 or infinite
 * (the log's argument is then not positive), a lane whose log fails its
 * rounding test, and the tail lanes the refinement leaves to the scalar
 * routine.
 *
 * Accuracy: that of nd_quantile, bit for bit; the identity is tested on
 * every target (tests/batch).
 * References: normal/nd_quantile.cpp. */
#ifndef VRQWUERF_BATCH_LANES_QUANTILE_H
#define VRQWUERF_BATCH_LANES_QUANTILE_H

#include "batch/lanes.h"
#include "batch/lanes_log.h"
#include "batch/lanes_quantile_tail.h"
#include "normal/constants.h"
#include "normal/quantile_fit.h"

namespace vrq::batch::HWY_NAMESPACE {

/* vrq::qfit's central fit at c by Horner's rule, as nd_quantile. */
HWY_INLINE V central_fit_horner(Df d, V c)
{
    using namespace vrq::qfit;
    V n = hn::Set(d, kN[7]);
    V dn = hn::Set(d, kD[7]);
    for (int k = 6; k >= 0; --k) {
        n = hn::Add(hn::Mul(n, c), hn::Set(d, kN[k]));
        dn = hn::Add(hn::Mul(dn, c), hn::Set(d, kD[k]));
    }
    return hn::Mul(c, hn::Div(n, dn));
}

/* vrq::qfit's tail fit at c by Horner's rule in t = 1/c, as nd_quantile. */
HWY_INLINE V tail_fit_horner(Df d, V c)
{
    using namespace vrq::qfit;
    const V t = hn::Div(hn::Set(d, 1.0), c);
    V n = hn::Set(d, kP[8]);
    for (int k = 7; k >= 0; --k)
        n = hn::Add(hn::Mul(n, t), hn::Set(d, kP[k]));
    V dn = hn::Add(t, hn::Set(d, kQ[6]));
    for (int k = 5; k >= 0; --k)
        dn = hn::Add(hn::Mul(dn, t), hn::Set(d, kQ[k]));
    return hn::Div(hn::Mul(c, n), dn);
}

HWY_INLINE V quantile_lanes(Df d, V p, M &ok)
{
    using namespace vrq::qfit;
    const M zero_or_nan = hn::Or(hn::Eq(p, hn::Zero(d)), hn::Not(hn::Eq(p, p)));
    const M at_one = hn::Eq(p, hn::Set(d, 1.0));
    const M edge = hn::Or(zero_or_nan, at_one);
    /* p < 1e-16, p = 0 excluded (NaN compares false) */
    const M refine = hn::AndNot(zero_or_nan, hn::Lt(p, hn::Set(d, vrq::kQuantileRefineBelow)));
    const M rest = hn::Not(hn::Or(edge, refine));

    V r = hn::Zero(d);
    M fitted = mask_none(d);
    if (any_lane(d, rest)) {
        const M upper = hn::Gt(p, hn::Set(d, 0.5));
        const V a = hn::IfThenElse(upper, hn::Sub(hn::Set(d, 1.0), p), p);
        M log_ok;
        const V lg = log_lanes(d, a, log_ok);
        const V c = hn::Sub(hn::Sqrt(hn::Mul(hn::Set(d, -2.0), lg)), hn::Set(d, kC0));
        fitted = hn::And(rest, log_ok);
        const M central = hn::Gt(a, hn::Set(d, kFitBoundary));
        if (any_lane(d, hn::And(fitted, central)))
            r = central_fit_horner(d, c);
        const M tail_fit = hn::AndNot(central, fitted);
        if (any_lane(d, tail_fit))
            r = hn::IfThenElse(tail_fit, tail_fit_horner(d, c), r);
        r = hn::IfThenElse(upper, r, hn::Neg(r));
    }
    r = hn::IfThenElse(zero_or_nan, hn::Set(d, vrq::kQuantileAtZero), r);
    r = hn::IfThenElse(at_one, hn::Set(d, vrq::kQuantileAtOne), r);
    ok = hn::Or(edge, fitted);

    /* The lower tail, 0 < p < 1e-16: nd_quantile_tail's refinement. */
    if (any_lane(d, refine)) {
        M tail_ok;
        const V z = quantile_tail_lanes(d, p, tail_ok);
        r = hn::IfThenElse(tail_ok, z, r);
        ok = hn::Or(ok, tail_ok);
    }
    return r;
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
