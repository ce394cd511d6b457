/* mills_cf_lanes and mills_lanes: the Mills ratio R(x) = (1 - Phi(x))/phi(x)
 * on the lanes, nd_mills_cf's and nd_mills' chains in every lane (internal;
 * compiled once per target through batch_simd.h).
 *
 * Method.  For x >= 5 Laplace's continued fraction by nd_mills_cf's forward
 * recurrence A_k = A_{k-1} + k v A_{k-2}, B_k likewise (t = 1/x, v = t^2),
 * with its stopping test on successive convergents A_k/B_k; each lane
 * leaves at the term where the scalar loop stops (6 to 24 terms on
 * [5, 38]), the loop runs until every lane has.  Below 5, nd_mills' chain
 * exp(x^2/2 + ln sqrt(2 pi)) Phi(-x) (the factor Phi(-x) left out below
 * -10) over the vector exp and Phi; lanes those leave to their scalar
 * routines are recomputed on that lane alone.  Not ok (the element takes
 * the scalar nd_mills): a lane whose continued fraction reaches its counter
 * limit (none does for x >= 5).
 *
 * Accuracy: that of nd_mills, bit for bit (tests/batch).
 *
 * References: P. S. Laplace, Traite de mecanique celeste, t. IV (1805), the
 * continued fraction for the normal tail; nd_mills_cf.cpp, nd_mills.cpp. */
#ifndef VRQWUERF_BATCH_LANES_MILLS_H
#define VRQWUERF_BATCH_LANES_MILLS_H

#include "batch/lanes.h"
#include "batch/lanes_erf.h"
#include "batch/lanes_patch.h"
#include "normal/constants.h"
#include <vrqwuerf/kernel.h>

namespace vrq::batch::HWY_NAMESPACE {

/* nd_mills_cf(x) in the lanes of `active` (x >= 5 there); `failed` marks the
 * active lanes that reach the counter limit (nd_mills_cf returns 1 for
 * those).  Other lanes: don't care. */
inline V mills_cf_lanes(Df d, V x, M active, M &failed)
{
    const V t = hn::Div(hn::Set(d, 1.0), x);
    const V v = hn::Mul(t, t);
    const V tol = hn::Set(d, vrq::kMillsCfRelTol);
    V g = v;
    V a2 = hn::Zero(d), a1 = t;
    V b2 = hn::Set(d, 1.0), b1 = b2;
    V previous = t;
    V out = t;
    M running = active;
    /* The scalar counter i equals the term's index j at the test: a lane
     * that converges at j < kMillsCfCounterLimit succeeds, every lane that
     * gets to j = kMillsCfCounterLimit fails, whatever its test says. */
    for (int j = 0; j < vrq::kMillsCfCounterLimit; ++j) {
        const V a = hn::Add(a1, hn::Mul(g, a2));
        const V b = hn::Add(b1, hn::Mul(g, b2));
        const V m = hn::Div(a, b);
        a2 = a1;
        a1 = a;
        b2 = b1;
        b1 = b;
        g = hn::Add(g, v);
        out = hn::IfThenElse(running, m, out);
        /* converged (or NaN): !(|m - previous| > tol m) */
        const M going = hn::Gt(hn::Abs(hn::Sub(m, previous)), hn::Mul(tol, m));
        running = hn::And(running, going);
        if (no_lane(d, running)) {
            failed = running;
            return out;
        }
        previous = m;
    }
    failed = running;
    return out;
}

/* Phi on one vector (cdf_pack of batch/lanes_erf.h). */
inline V cdf_one(Df d, V x, M &ok)
{
    PM<1> okp;
    const PV<1> r = cdf_pack<1>(d, PV<1>{{x}}, okp);
    ok = okp.v[0];
    return r.v[0];
}

/* nd_mills(x); ok false where the continued fraction fails. */
inline V mills_lanes(Df d, V x, M &ok)
{
    const V zero = hn::Zero(d);
    const M cf = hn::Ge(x, hn::Set(d, vrq::kMillsSwitch));
    M failed = mask_none(d);
    V r = zero;
    if (any_lane(d, cf))
        r = mills_cf_lanes(d, x, cf, failed);
    const M rest = hn::Not(cf); /* x < 5 or NaN */
    if (any_lane(d, rest)) {
        const V arg = hn::Add(hn::Mul(hn::Mul(hn::Set(d, 0.5), x), x), hn::Set(d, vrq::kLogSqrt2Pi));
        V e = vrq_exp_lanes(d, hn::IfThenElseZero(rest, arg));
        const M near = hn::And(rest, hn::Ge(x, hn::Set(d, vrq::kMillsCut)));
        if (any_lane(d, near)) {
            const V neg = hn::Neg(hn::IfThenElseZero(near, x));
            M cdf_ok;
            const V c = patch_lanes<nd_cdf>(d, neg, cdf_one(d, neg, cdf_ok), cdf_ok);
            e = hn::IfThenElse(near, hn::Mul(e, c), e);
        }
        r = hn::IfThenElse(rest, e, r);
    }
    ok = hn::Not(failed);
    return r;
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
