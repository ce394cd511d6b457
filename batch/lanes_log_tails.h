/* log1p_lanes and log_tails_lanes: ln(1 + x), and ln Phi(x), ln(1 - Phi(x))
 * and ln phi(x) at one point, on the lanes, nd_log1p's and nd_log_tails'
 * chains in every lane (internal; compiled once per target through
 * batch_simd.h).
 *
 * Method.  nd_log1p: ln(x + 1) over the vector log for |x| > 0.03125, the
 * series branch z + z^3 (a + b w)/(1 + c w) (z = x/(1 + x/2), w = z^2)
 * otherwise, by masks, each branch evaluated only if some lane takes it.
 * nd_log_tails: ln phi(x) = (-x/2) x - ln sqrt(2 pi); the smaller tail
 * s = ln R(|x|) + ln phi(x) with the continued fraction's lanes for
 * |x| >= 5, s = ln(erfc(|x|/sqrt 2)/2) over the vector erfc inside; the
 * larger tail log1p(-exp(s)); by the sign of x which is which.  Lanes that
 * the vector exp, log or erfc leave to their scalar routines are recomputed
 * on that lane alone (exp(s) below about -708, a subnormal result, always
 * is).  Not ok (the element takes the scalar nd_log_tails): a lane whose
 * continued fraction reaches its counter limit (none does for |x| >= 5).
 *
 * Accuracy: that of nd_log1p and nd_log_tails, bit for bit (tests/batch).
 *
 * References: nd_log1p.cpp, nd_log_tails.cpp. */
#ifndef VRQWUERF_BATCH_LANES_LOG_TAILS_H
#define VRQWUERF_BATCH_LANES_LOG_TAILS_H

#include "batch/lanes.h"
#include "batch/lanes_erf.h"
#include "batch/lanes_mills.h"
#include "batch/lanes_patch.h"
#include "normal/constants.h"
#include "normal/log1p_fit.h"
#include <vrqwuerf/kernel.h>

namespace vrq::batch::HWY_NAMESPACE {

/* nd_log1p(x) in every lane. */
inline V log1p_lanes(Df d, V x)
{
    using namespace vrq::log1p_fit;
    const V one = hn::Set(d, 1.0);
    const M direct = hn::Gt(hn::Abs(x), hn::Set(d, kDirectBound));
    V r = hn::Zero(d);
    if (!every_lane(d, direct)) {
        const V z = hn::Div(x, hn::Add(hn::Mul(hn::Set(d, 0.5), x), one));
        const V w = hn::Mul(z, z);
        const V num = hn::Add(hn::Mul(w, hn::Set(d, kNum1)), hn::Set(d, kNum0));
        const V den = hn::Add(hn::Mul(w, hn::Set(d, kDen1)), one);
        r = hn::Add(z, hn::Mul(hn::Mul(w, z), hn::Div(num, den)));
    }
    if (any_lane(d, direct))
        r = hn::IfThenElse(direct, vrq_log_lanes(d, hn::IfThenElse(direct, hn::Add(x, one), one)), r);
    return r;
}

/* nd_log1p as a row of the array loop: every lane ok. */
inline V log1p_row(Df d, V x, M &ok)
{
    ok = mask_all(d);
    return log1p_lanes(d, x);
}

/* erfc on one vector (erfc_pack of batch/lanes_erf.h). */
inline V erfc_one(Df d, V x, M &ok)
{
    PM<1> okp;
    const PV<1> r = erfc_pack<1>(d, PV<1>{{x}}, okp);
    ok = okp.v[0];
    return r.v[0];
}

/* nd_log_tails(x): the three outputs; ok false where the continued
 * fraction fails (the scalar routine then returns 1). */
inline void log_tails_lanes(Df d, V x, V &lower, V &upper, V &density, M &ok)
{
    const V one = hn::Set(d, 1.0);
    const V ld = hn::Sub(hn::Mul(hn::Mul(hn::Set(d, -0.5), x), x), hn::Set(d, vrq::kLogSqrt2Pi));
    const V ax = hn::Abs(x);
    const M cf = hn::Ge(ax, hn::Set(d, vrq::kMillsSwitch));
    M failed = mask_none(d);
    V s = hn::Zero(d);
    if (any_lane(d, cf)) {
        const V m = mills_cf_lanes(d, ax, cf, failed);
        s = hn::Add(vrq_log_lanes(d, hn::IfThenElse(cf, m, one)), ld);
    }
    const M inner = hn::Not(cf); /* |x| < 5 or NaN */
    if (any_lane(d, inner)) {
        const V y = hn::Mul(hn::IfThenElseZero(inner, ax), hn::Set(d, vrq::kInvSqrt2));
        M erfc_ok;
        const V e = patch_lanes<nd_erfc>(d, y, erfc_one(d, y, erfc_ok), erfc_ok);
        const V half = hn::Mul(e, hn::Set(d, 0.5));
        s = hn::IfThenElse(inner, vrq_log_lanes(d, hn::IfThenElse(inner, half, one)), s);
    }
    const V other = log1p_lanes(d, hn::Neg(vrq_exp_lanes(d, s)));
    const M positive = hn::Gt(x, hn::Zero(d));
    upper = hn::IfThenElse(positive, s, other);
    lower = hn::IfThenElse(positive, other, s);
    density = ld;
    ok = hn::Not(failed);
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
