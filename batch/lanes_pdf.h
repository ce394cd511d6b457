/* pdf_lanes and log_pdf_lanes: the standard normal density phi(x) and its
 * logarithm on the lanes, nd_pdf's and nd_log_pdf's chains in every lane
 * (internal; compiled once per target through batch_simd.h).
 *
 * Method.  x^2/2 exactly as a double-double (dd_half_square,
 * batch/lanes_dd.h) in every lane.  ln phi: -x^2/2 - ln sqrt(2 pi) in
 * double-double rounded once, -inf above 2^513 or where x^2/2 overflows,
 * x + x for NaN.  phi: for |x| < 2^-20 the double-double (1 - x^2/2) /
 * sqrt(2 pi); otherwise E = -x^2/2 - ln sqrt(2 pi) as a double-double,
 * raised by 600 ln 2 where E.hi < -600, y = e^E.hi from the exponential's
 * lanes and y + y E.lo rounded once, or scaled by 2^-600 with nd_pdf's
 * single rounding into the subnormal range (scale_down's cases as masks);
 * +0 from |x| >= 38.6, x + x for NaN.  Each branch is evaluated only if
 * some lane takes it.  Left to the scalar nd_pdf (ok false): the lanes
 * whose exponential leaves its fast path (a failed rounding test).
 *
 * Accuracy: that of nd_pdf and nd_log_pdf, bit for bit (tests/batch: bit
 * identity on every target).
 * References: normal/nd_pdf.cpp, normal/nd_log_pdf.cpp. */
#ifndef VRQWUERF_BATCH_LANES_PDF_H
#define VRQWUERF_BATCH_LANES_PDF_H

#include "batch/lanes.h"
#include "batch/lanes_dd.h"
#include "batch/lanes_exp.h"
#include "batch/lanes_patch.h"
#include "normal/double_double.h"
#include "normal/pdf_bounds.h"

namespace vrq::batch::HWY_NAMESPACE {

/* nd_pdf's scale_down: RN((s.hi + s.lo) 2^-600) for s.hi > 0, with one
 * rounding also where the result is subnormal. */
inline V scale_down_lanes(Df d, VDD s)
{
    using namespace vrq::pdf;
    const DI di;
    const V zero = hn::Zero(d);
    const V r = hn::Mul(s.hi, hn::Set(d, kUnscale));
    const M normal = hn::Ge(r, hn::Set(d, kMinNormal));
    if (every_lane(d, normal))
        return r;
    const V err = hn::Sub(s.hi, hn::Mul(r, hn::Set(d, kRescale)));
    const VDD t = dd_two_sum(err, s.lo);
    const V hq = hn::Set(d, kHalfQuantum);
    const V mhq = hn::Neg(hq);
    const V q = hn::Set(d, kQuantum);
    const V r_up = hn::Add(r, q);
    const V r_down = hn::Sub(r, q);
    const M up = hn::Or(hn::Gt(t.hi, hq), hn::And(hn::Eq(t.hi, hq), hn::Gt(t.lo, zero)));
    const M down = hn::Or(hn::Lt(t.hi, mhq), hn::And(hn::Eq(t.hi, mhq), hn::Lt(t.lo, zero)));
    const M tie = hn::And(hn::And(hn::Or(hn::Eq(t.hi, hq), hn::Eq(t.hi, mhq)), hn::Eq(t.lo, zero)),
                          hn::Ne(err, t.hi));
    const M odd = hn::RebindMask(d, hn::Eq(hn::And(hn::BitCast(di, r), hn::Set(di, 1)), hn::Set(di, 1)));
    const V other = hn::IfThenElse(hn::Gt(t.hi, zero), r_up, r_down);
    V res = hn::IfThenElse(up, r_up, r);
    res = hn::IfThenElse(down, r_down, res);
    res = hn::IfThenElse(hn::And(tie, odd), other, res);
    return hn::IfThenElse(normal, r, res);
}

inline V pdf_lanes(Df d, V x, M &ok)
{
    using namespace vrq::pdf;
    const V zero = hn::Zero(d);
    const V ax = hn::Abs(x);
    const V zero_from = hn::Set(d, kZeroFrom);
    const M inside = hn::Lt(ax, zero_from);
    V r = hn::IfThenElse(hn::Ge(ax, zero_from), zero, hn::Add(x, x));
    ok = mask_all(d);
    const VDD minus_h = dd_neg(dd_half_square(d, ax));
    const M series = hn::And(inside, hn::Lt(ax, hn::Set(d, kSeriesBelow)));
    if (any_lane(d, series)) {
        const VDD v = dd_mul(d, dd_add(minus_h, hn::Set(d, 1.0)), dd_const(d, vrq::dd::kInvSqrt2Pi));
        r = hn::IfThenElse(series, hn::Add(v.hi, v.lo), r);
    }
    const M main = hn::AndNot(series, inside);
    if (any_lane(d, main)) {
        VDD e = dd_add(minus_h, dd_neg(dd_const(d, vrq::dd::kLnSqrt2Pi)));
        const M scaled = hn::And(main, hn::Lt(e.hi, hn::Set(d, kScaledBelow)));
        if (any_lane(d, scaled)) {
            const VDD raise = dd_mul(d, dd_const(d, vrq::dd::kLn2), hn::Set(d, kScaleSteps));
            const VDD er = dd_add(e, raise);
            e = {hn::IfThenElse(scaled, er.hi, e.hi), hn::IfThenElse(scaled, er.lo, e.lo)};
        }
        M exp_ok;
        const V y = exp_lanes(d, hn::IfThenElseZero(main, e.hi), exp_ok);
        ok = hn::And(ok, hn::Or(exp_ok, hn::Not(main)));
        const VDD v = dd_two_sum(y, hn::Mul(y, e.lo));
        V m = hn::Add(v.hi, v.lo);
        if (any_lane(d, scaled))
            m = hn::IfThenElse(scaled, scale_down_lanes(d, v), m);
        r = hn::IfThenElse(main, m, r);
    }
    return r;
}

HWY_INLINE V log_pdf_lanes(Df d, V x, M &ok)
{
    using namespace vrq::pdf;
    const V minus_inf = hn::Set(d, -__builtin_inf());
    const V ax = hn::Abs(x);
    const V bound = hn::Set(d, kMinusInfFrom);
    const V edge = hn::IfThenElse(hn::Gt(ax, bound), minus_inf, hn::Add(x, x));
    const VDD h = dd_half_square(d, ax);
    const VDD s = dd_add(dd_neg(h), dd_neg(dd_const(d, vrq::dd::kLnSqrt2Pi)));
    const V r = hn::IfThenElse(hn::Gt(h.hi, hn::Set(d, __DBL_MAX__)), minus_inf, hn::Add(s.hi, s.lo));
    ok = mask_all(d);
    return hn::IfThenElse(hn::Le(ax, bound), r, edge);
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
