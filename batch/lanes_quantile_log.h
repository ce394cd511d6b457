/* quantile_log_lanes: the standard normal quantile from the log of the
 * probability, nd_quantile_log, on the lanes (internal; compiled once per
 * target through batch_simd.h).
 *
 * Method.  normal/nd_quantile_log.cpp's chain in every lane, with its
 * constants (normal/quantile_log_coeffs.h, normal/quantile_fit.h,
 * normal/cody_erf.h): the same operations on the same operands in the same
 * order, double-double steps by batch/lanes_dd.h (Dekker's split and exact
 * product, as the scalar helpers; no fused multiply-add).  Its regions and
 * branches become masks, and a chain no lane needs is not evaluated:
 *   - centre, -1.84 <= L <= -0.16: d = L + ln 2 as a double-double, the
 *     start from the reverted series (|d| <= 1e-3) or the tail start (on L
 *     below the median, on ln(1 - e^L) above it), one Newton step on
 *     ln(2 Phi(z)) = d;
 *   - upper, -0.16 < L < 0: q = -expm1(L) as a double-double, ln q refined
 *     with e^(ln q) (q >= 2^-960), one Newton step on ln(1 - Phi(t)) = ln q;
 *   - lower, -2^64 <= L < -1.84: one Newton step on ln(1 - Phi(t)) = L;
 *   - far tail, L < -2^64: the closed form at a scale of 2^-64.
 * The tail start (nd_quantile's fits by Estrin's scheme for l >= -160, the
 * asymptotic fixed point below) runs once on all the lanes that need one,
 * each on its own l; so does the tail's Newton step with erfcx from Cody's
 * three forms (compensated Horner up to y = 1.5, double rational up to 4,
 * asymptotic above).  Lanes outside a chain run it on a harmless stand-in.
 * exp and log are cr_exp_lanes and cr_log_lanes (batch/lanes_patch.h: the
 * vector fast path, lanes that leave it recomputed by the scalar routine on
 * that lane alone); the square root is the IEEE one, as cr_sqrt.
 * L = +-0 gives +inf and L = -inf gives -inf by masks; not ok (the scalar
 * routine): NaN and L > 0.
 *
 * Accuracy: that of nd_quantile_log, bit for bit; the identity is tested on
 * every target (tests/batch).
 * References: normal/nd_quantile_log.cpp (method and error argument). */
#ifndef VRQWUERF_BATCH_LANES_QUANTILE_LOG_H
#define VRQWUERF_BATCH_LANES_QUANTILE_LOG_H

#include "batch/lanes.h"
#include "batch/lanes_dd.h"
#include "batch/lanes_patch.h"
#include "normal/cody_erf.h"
#include "normal/quantile_fit.h"
#include "normal/quantile_log_coeffs.h"
#include <vrqwuerf/kernel.h>

#include <stddef.h>
#include <stdint.h>

namespace vrq::batch::HWY_NAMESPACE {

namespace qlog_lanes {

inline V k(Df d, double c) { return hn::Set(d, c); }

/* vrq::qfit::central_estrin(c) */
inline V central_fit(Df d, V c)
{
    using vrq::qfit::kD;
    using vrq::qfit::kN;
    const V c2 = hn::Mul(c, c);
    const V c4 = hn::Mul(c2, c2);
    const V n = hn::Add(
        hn::Add(hn::Add(k(d, kN[0]), hn::Mul(k(d, kN[1]), c)),
                hn::Mul(hn::Add(k(d, kN[2]), hn::Mul(k(d, kN[3]), c)), c2)),
        hn::Mul(hn::Add(hn::Add(k(d, kN[4]), hn::Mul(k(d, kN[5]), c)),
                        hn::Mul(hn::Add(k(d, kN[6]), hn::Mul(k(d, kN[7]), c)), c2)),
                c4));
    const V dn = hn::Add(
        hn::Add(hn::Add(k(d, kD[0]), hn::Mul(k(d, kD[1]), c)),
                hn::Mul(hn::Add(k(d, kD[2]), hn::Mul(k(d, kD[3]), c)), c2)),
        hn::Mul(hn::Add(hn::Add(k(d, kD[4]), hn::Mul(k(d, kD[5]), c)),
                        hn::Mul(hn::Add(k(d, kD[6]), hn::Mul(k(d, kD[7]), c)), c2)),
                c4));
    return hn::Mul(c, hn::Div(n, dn));
}

/* vrq::qfit::tail_estrin(c) */
inline V tail_fit(Df d, V c)
{
    using vrq::qfit::kP;
    using vrq::qfit::kQ;
    const V t = hn::Div(k(d, 1.0), c);
    const V t2 = hn::Mul(t, t);
    const V t4 = hn::Mul(t2, t2);
    const V n = hn::Add(
        hn::Add(hn::Add(hn::Add(k(d, kP[0]), hn::Mul(k(d, kP[1]), t)),
                        hn::Mul(hn::Add(k(d, kP[2]), hn::Mul(k(d, kP[3]), t)), t2)),
                hn::Mul(hn::Add(hn::Add(k(d, kP[4]), hn::Mul(k(d, kP[5]), t)),
                                hn::Mul(hn::Add(k(d, kP[6]), hn::Mul(k(d, kP[7]), t)), t2)),
                        t4)),
        hn::Mul(k(d, kP[8]), hn::Mul(t4, t4)));
    const V dn = hn::Add(
        hn::Add(hn::Add(k(d, kQ[0]), hn::Mul(k(d, kQ[1]), t)),
                hn::Mul(hn::Add(k(d, kQ[2]), hn::Mul(k(d, kQ[3]), t)), t2)),
        hn::Mul(hn::Add(hn::Add(k(d, kQ[4]), hn::Mul(k(d, kQ[5]), t)), hn::Mul(hn::Add(k(d, kQ[6]), t), t2)),
                t4));
    return hn::Div(hn::Mul(c, n), dn);
}

/* asymptotic_start(l): three fixed-point passes of the tail's asymptotic
 * equation, for l < -160. */
inline V asymptotic_start(Df d, V l)
{
    using namespace vrq::qlog;
    const V one = k(d, 1.0);
    const V two = k(d, 2.0);
    const V u = hn::Mul(two, hn::Sub(hn::Neg(l), k(d, vrq::dd::kLnSqrt2Pi.hi)));
    const V lu = cr_log_lanes(d, u);
    const V iu = hn::Div(one, u);
    const V x = hn::Mul(lu, iu);
    const V v0 = hn::Sub(u, lu);
    const V lv0 = hn::Sub(lu, hn::Mul(x, hn::Add(hn::Add(one, hn::Mul(k(d, 0.5), x)),
                                                 hn::Mul(hn::Mul(x, x), hn::Add(k(d, kThird), hn::Mul(k(d, 0.25), x))))));
    const V iv0 = hn::Mul(iu, hn::Add(one, hn::Mul(x, hn::Add(one, x))));
    const V v1 = hn::Sub(hn::Sub(u, lv0), hn::Mul(two, iv0));
    const V dv = hn::Mul(hn::Sub(v1, v0), iv0);
    const V v2 = hn::Add(hn::Sub(hn::Sub(u, hn::Add(lv0, dv)), hn::Mul(hn::Mul(two, iv0), hn::Sub(one, dv))),
                         hn::Mul(k(d, 5.0), hn::Mul(iv0, iv0)));
    return hn::Sqrt(v2);
}

/* tail_start(l) in the lanes of `need` (others: zero). */
inline V tail_start(Df d, V l, M need)
{
    using namespace vrq::qlog;
    const M asym = hn::And(need, hn::Lt(l, k(d, kFitDownTo)));
    const M fit = hn::AndNot(asym, need);
    V r = hn::Zero(d);
    if (!hn::AllFalse(d, fit)) {
        const V lf = hn::IfThenElse(fit, l, k(d, -1.0));
        const V c = hn::Sub(hn::Sqrt(hn::Mul(k(d, -2.0), lf)), k(d, vrq::qfit::kC0));
        const M central = hn::Gt(lf, k(d, kLnFitBoundary));
        const M cm = hn::And(fit, central);
        const M tm = hn::AndNot(central, fit);
        if (!hn::AllFalse(d, cm))
            r = hn::IfThenElse(cm, central_fit(d, c), r);
        if (!hn::AllFalse(d, tm))
            r = hn::IfThenElse(tm, tail_fit(d, c), r);
    }
    if (!hn::AllFalse(d, asym))
        r = hn::IfThenElse(asym, asymptotic_start(d, hn::IfThenElse(asym, l, k(d, -200.0))), r);
    return r;
}

/* erfcx(y) as a double-double for y > 0.46875, in the lanes of `need`. */
inline VDD erfcx(Df d, V y, M need)
{
    using namespace vrq::cody;
    using namespace vrq::qlog;
    const M above_double = hn::Gt(y, k(d, kErfcxDoubleFrom));
    const M big = hn::And(need, hn::Gt(y, k(d, kErfcxRationalTo)));
    const M dbl = hn::And(hn::AndNot(big, need), above_double);
    const M comp = hn::AndNot(above_double, need);
    V hi = hn::Zero(d);
    V lo = hn::Zero(d);
    if (!hn::AllFalse(d, big)) {
        const V w = hn::Div(k(d, 1.0), hn::Mul(y, y));
        const V w2 = hn::Mul(w, w);
        const V w4 = hn::Mul(w2, w2);
        const V n = hn::Add(
            hn::Mul(hn::Add(hn::Add(k(d, P[4]), hn::Mul(k(d, P[3]), w)),
                            hn::Mul(hn::Add(k(d, P[2]), hn::Mul(k(d, P[1]), w)), w2)),
                    w),
            hn::Mul(hn::Mul(hn::Add(k(d, P[0]), hn::Mul(k(d, P[5]), w)), w4), w));
        const V dn = hn::Add(hn::Add(hn::Add(k(d, Q[4]), hn::Mul(k(d, Q[3]), w)),
                                     hn::Mul(hn::Add(k(d, Q[2]), hn::Mul(k(d, Q[1]), w)), w2)),
                             hn::Mul(hn::Add(k(d, Q[0]), w), w4));
        hi = hn::IfThenElse(big, hn::Div(hn::Sub(k(d, kInvSqrtPi), hn::Div(n, dn)), y), hi);
    }
    if (!hn::AllFalse(d, dbl)) {
        const V y2 = hn::Mul(y, y);
        const V y4 = hn::Mul(y2, y2);
        const V n = hn::Add(
            hn::Add(hn::Add(hn::Add(k(d, C[7]), hn::Mul(k(d, C[6]), y)),
                            hn::Mul(hn::Add(k(d, C[5]), hn::Mul(k(d, C[4]), y)), y2)),
                    hn::Mul(hn::Add(hn::Add(k(d, C[3]), hn::Mul(k(d, C[2]), y)),
                                    hn::Mul(hn::Add(k(d, C[1]), hn::Mul(k(d, C[0]), y)), y2)),
                            y4)),
            hn::Mul(k(d, C[8]), hn::Mul(y4, y4)));
        const V dn = hn::Add(
            hn::Add(hn::Add(hn::Add(k(d, D[7]), hn::Mul(k(d, D[6]), y)),
                            hn::Mul(hn::Add(k(d, D[5]), hn::Mul(k(d, D[4]), y)), y2)),
                    hn::Mul(hn::Add(hn::Add(k(d, D[3]), hn::Mul(k(d, D[2]), y)),
                                    hn::Mul(hn::Add(k(d, D[1]), hn::Mul(k(d, D[0]), y)), y2)),
                            y4)),
            hn::Mul(y4, y4));
        hi = hn::IfThenElse(dbl, hn::Div(n, dn), hi);
    }
    if (!hn::AllFalse(d, comp)) {
        /* compensated Horner, as in the scalar routine */
        V nh = k(d, C[8]);
        V nl = hn::Zero(d);
        V dh = k(d, 1.0);
        V dl = hn::Zero(d);
        for (int i = 0; i < 8; ++i) {
            const VDD np = two_prod_lanes(d, nh, y);
            const VDD ns = two_sum_lanes(np.hi, k(d, C[i]));
            nl = hn::Add(hn::Mul(nl, y), hn::Add(np.lo, ns.lo));
            nh = ns.hi;
            const VDD dp = two_prod_lanes(d, dh, y);
            const VDD ds = two_sum_lanes(dp.hi, k(d, D[i]));
            dl = hn::Add(hn::Mul(dl, y), hn::Add(dp.lo, ds.lo));
            dh = ds.hi;
        }
        const VDD n = fast_two_sum_lanes(nh, nl);
        const VDD dn = fast_two_sum_lanes(dh, dl);
        const V qh = hn::Div(n.hi, dn.hi);
        const VDD r = add_lanes(n, neg_lanes(mul_lanes(d, dn, qh)));
        const VDD e = fast_two_sum_lanes(qh, hn::Div(r.hi, dn.hi));
        hi = hn::IfThenElse(comp, e.hi, hi);
        lo = hn::IfThenElse(comp, e.lo, lo);
    }
    return {hi, lo};
}

/* upper_tail_step(t, target): one Newton step on ln(1 - Phi(t)) = target,
 * in the lanes of `need` (t = 1 elsewhere keeps the others harmless). */
inline V upper_tail_step(Df d, V t, VDD target, M need)
{
    using namespace vrq::qlog;
    const VDD y = mul_lanes(d, dd_const(d, vrq::dd::kInvSqrt2), t);
    const VDD e = erfcx(d, y.hi, need);
    const V inv_e = hn::Div(k(d, 1.0), e.hi);
    const V le = hn::Add(cr_log_lanes(d, e.hi),
                         hn::Add(hn::Mul(e.lo, inv_e),
                                 hn::Mul(y.lo, hn::Sub(hn::Mul(k(d, 2.0), y.hi), hn::Mul(k(d, kTwoOverSqrtPi), inv_e)))));
    const VDD h = half_square_lanes(d, t);
    const VDD a = two_sum_lanes(hn::Neg(h.hi), hn::Neg(target.hi));
    const VDD b = two_sum_lanes(le, k(d, -vrq::dd::kLn2.hi));
    const V lo = hn::Sub(hn::Sub(hn::Add(a.lo, b.lo), hn::Add(h.lo, target.lo)), k(d, vrq::dd::kLn2.lo));
    const V r = hn::Add(hn::Add(a.hi, b.hi), lo);
    return hn::Add(t, hn::Mul(r, hn::Mul(e.hi, k(d, kSqrtPiOver2))));
}

/* -expm1(L) as a double-double for -0.16 < L < 0. */
inline VDD minus_expm1(Df d, V L)
{
    using namespace vrq::qlog;
    const M linear = hn::Gt(L, k(d, kExpm1LinearAbove));
    VDD out = {hn::Neg(L), hn::Zero(d)};
    if (hn::AllTrue(d, linear))
        return out;
    const V x = hn::IfThenElse(linear, k(d, -0.1), L); /* no subnormal squares */
    const V x2 = hn::Mul(x, x);
    const V x4 = hn::Mul(x2, x2);
    const V x8 = hn::Mul(x4, x4);
    const V f01 = hn::Add(k(d, kInvFact[0]), hn::Mul(k(d, kInvFact[1]), x));
    const V f23 = hn::Add(k(d, kInvFact[2]), hn::Mul(k(d, kInvFact[3]), x));
    const V f45 = hn::Add(k(d, kInvFact[4]), hn::Mul(k(d, kInvFact[5]), x));
    const V f67 = hn::Add(k(d, kInvFact[6]), hn::Mul(k(d, kInvFact[7]), x));
    const V f89 = hn::Add(k(d, kInvFact[8]), hn::Mul(k(d, kInvFact[9]), x));
    const V fab = hn::Add(k(d, kInvFact[10]), hn::Mul(k(d, kInvFact[11]), x));
    const V f03 = hn::Add(f01, hn::Mul(f23, x2));
    const V f47 = hn::Add(f45, hn::Mul(f67, x2));
    const V f8b = hn::Add(f89, hn::Mul(fab, x2));
    V r = hn::Add(hn::Add(f03, hn::Mul(f47, x4)), hn::Mul(f8b, x8));
    r = hn::Mul(r, hn::Mul(x2, x));
    const VDD s = add_lanes(add_lanes(half_square_lanes(d, x), x), r);
    out.hi = hn::IfThenElse(linear, out.hi, hn::Neg(s.hi));
    out.lo = hn::IfThenElse(linear, out.lo, hn::Neg(s.lo));
    return out;
}

/* centre_residual(z, dd): G(z) - d. */
inline V centre_residual(Df d, V z, VDD dd)
{
    using namespace vrq::qlog;
    const VDD z2 = two_prod_lanes(d, z, z);
    const V z4 = hn::Mul(z2.hi, z2.hi);
    const V z8 = hn::Mul(z4, z4);
    const V z16 = hn::Mul(z8, z8);
    constexpr std::size_t kPairs = kGCount / 2;
    V e1[kPairs];
    for (std::size_t i = 0; i < kPairs; ++i)
        e1[i] = hn::Add(k(d, kG[2 * i]), hn::Mul(k(d, kG[(2 * i) + 1]), z));
    V e2[8];
    for (std::size_t i = 0; i < 7; ++i)
        e2[i] = hn::Add(e1[2 * i], hn::Mul(e1[(2 * i) + 1], z2.hi));
    e2[7] = e1[14];
    V e4[4];
    for (std::size_t i = 0; i < 4; ++i)
        e4[i] = hn::Add(e2[2 * i], hn::Mul(e2[(2 * i) + 1], z4));
    const V e8a = hn::Add(e4[0], hn::Mul(e4[1], z8));
    const V e8b = hn::Add(e4[2], hn::Mul(e4[3], z8));
    const V p = hn::Add(e8a, hn::Mul(e8b, z16));
    const VDD a = two_prod_lanes(d, k(d, kG1.hi), z);
    const VDD b = two_prod_lanes(d, k(d, kG2.hi), z2.hi);
    const VDD s = two_sum_lanes(hn::Sub(a.hi, dd.hi), b.hi);
    const V lo = hn::Add(
        hn::Sub(hn::Add(hn::Add(hn::Add(a.lo, hn::Mul(k(d, kG1.lo), z)), hn::Add(b.lo, hn::Mul(k(d, kG2.hi), z2.lo))),
                        hn::Mul(k(d, kG2.lo), z2.hi)),
                dd.lo),
        s.lo);
    return hn::Add(s.hi, hn::Add(hn::Mul(hn::Mul(z2.hi, z), p), lo));
}

/* centre_slope(z): G'(z) from the series cut after z^9. */
inline V centre_slope(Df d, V z)
{
    using namespace vrq::qlog;
    const V z2 = hn::Mul(z, z);
    const V q01 = hn::Add(k(d, kSlope3), hn::Mul(k(d, kSlope4), z));
    const V q23 = hn::Add(k(d, kSlope5), hn::Mul(k(d, kSlope6), z));
    const V q45 = hn::Add(k(d, kSlope7), hn::Mul(k(d, kSlope8), z));
    const V q67 = hn::Add(k(d, kSlope9), hn::Mul(k(d, kSlope10), z));
    const V z4 = hn::Mul(z2, z2);
    const V q = hn::Add(hn::Add(q01, hn::Mul(q23, z2)), hn::Mul(hn::Add(q45, hn::Mul(q67, z2)), z4));
    return hn::Add(k(d, kG1.hi), hn::Mul(z, hn::Add(k(d, kSlope2), hn::Mul(z, q))));
}

/* far_tail(L) for L < -2^64 (finite). */
inline V far_tail(Df d, V L)
{
    using namespace vrq::qlog;
    const V a = hn::Mul(hn::Neg(L), k(d, kFarScaleDown));
    const V sh = hn::Sqrt(a);
    const VDD sq = two_prod_lanes(d, sh, sh);
    const V sl = hn::Div(hn::Sub(hn::Sub(a, sq.hi), sq.lo), hn::Mul(k(d, 2.0), sh));
    const V w = hn::Add(k(d, kFarLogShift), cr_log_lanes(d, sh));
    const V t = hn::Add(sh, hn::Sub(sl, hn::Div(hn::Mul(w, k(d, kFarInvScale)), sh)));
    return hn::Neg(hn::Mul(t, k(d, kFarScaleUp)));
}

} // namespace qlog_lanes

inline V quantile_log_lanes(Df d, V L, M &ok)
{
    using namespace vrq::qlog;
    using qlog_lanes::k;
    const V zero = hn::Zero(d);
    const V inf = k(d, __builtin_inf());
    const M neg = hn::Lt(L, zero);
    const M at_zero = hn::Eq(L, zero);
    const M minus_inf = hn::Eq(L, hn::Neg(inf));
    ok = hn::Or(neg, at_zero); /* NaN and L > 0: the scalar routine */
    const M up = hn::And(neg, hn::Gt(L, k(d, kCentreHigh)));
    const M cen = hn::And(hn::Ge(L, k(d, kCentreLow)), hn::Le(L, k(d, kCentreHigh)));
    const M low = hn::And(hn::Lt(L, k(d, kCentreLow)), hn::Ge(L, k(d, kFarTailBelow)));
    const M far = hn::AndNot(minus_inf, hn::Lt(L, k(d, kFarTailBelow)));

    V r = hn::IfThenElse(at_zero, inf, hn::IfThenElseZero(minus_inf, hn::Neg(inf)));

    /* The upper region's ln q (the tail start's argument there) and its
     * refined double-double. */
    V l_up = zero;
    VDD lq = {zero, zero};
    if (!hn::AllFalse(d, up)) {
        const VDD q = qlog_lanes::minus_expm1(d, hn::IfThenElse(up, L, k(d, -0.1)));
        l_up = cr_log_lanes(d, q.hi);
        V fix = hn::Div(q.lo, q.hi);
        const M refine = hn::And(up, hn::Ge(q.hi, k(d, kLogFixFrom)));
        if (!hn::AllFalse(d, refine)) {
            const V w = cr_exp_lanes(d, hn::IfThenElseZero(refine, l_up));
            fix = hn::IfThenElse(refine, hn::Add(fix, hn::Div(hn::Sub(q.hi, w), w)), fix);
        }
        lq = two_sum_lanes(l_up, fix);
    }

    /* The centre's d = L + ln 2 and its three starts. */
    M series = hn::And(cen, hn::Not(cen)); /* no lane */
    M cneg = series;
    M cpos = series;
    VDD dd = {zero, zero};
    V l_pos = zero;
    if (!hn::AllFalse(d, cen)) {
        dd = add_lanes(dd_const(d, vrq::dd::kLn2), hn::IfThenElse(cen, L, k(d, -0.7)));
        series = hn::And(cen, hn::Le(hn::Abs(dd.hi), k(d, kSeriesStartBelow)));
        const M below = hn::Lt(dd.hi, zero);
        cneg = hn::AndNot(series, hn::And(cen, below));
        cpos = hn::AndNot(series, hn::AndNot(below, cen));
        if (!hn::AllFalse(d, cpos)) {
            const V e = cr_exp_lanes(d, hn::IfThenElse(cpos, L, k(d, -0.5)));
            l_pos = cr_log_lanes(d, hn::Sub(k(d, 1.0), e));
        }
    }

    /* The tail start, each lane on its own l. */
    const M tail = hn::Or(up, low);
    const M need = hn::Or(tail, hn::Or(cneg, cpos));
    V t0 = zero;
    if (!hn::AllFalse(d, need)) {
        const V l = hn::IfThenElse(up, l_up, hn::IfThenElse(cpos, l_pos, L));
        t0 = qlog_lanes::tail_start(d, l, need);
    }

    if (!hn::AllFalse(d, cen)) {
        const V w = hn::Div(dd.hi, k(d, kG1.hi));
        const V zs = hn::Add(w, hn::Mul(w, hn::Mul(w, hn::Add(k(d, kB2), hn::Mul(w, k(d, kB3))))));
        V z = hn::IfThenElse(series, zs, hn::IfThenElse(cneg, hn::Neg(t0), t0));
        z = hn::IfThenElse(cen, z, k(d, 0.5));
        const V zc = hn::Sub(z, hn::Div(qlog_lanes::centre_residual(d, z, dd), qlog_lanes::centre_slope(d, z)));
        r = hn::IfThenElse(cen, zc, r);
    }

    if (!hn::AllFalse(d, tail)) {
        const V t = hn::IfThenElse(tail, t0, k(d, 1.0));
        const VDD target = {hn::IfThenElse(up, lq.hi, hn::IfThenElse(low, L, k(d, -1.0))),
                            hn::IfThenElseZero(up, lq.lo)};
        const V s = qlog_lanes::upper_tail_step(d, t, target, tail);
        r = hn::IfThenElse(up, s, hn::IfThenElse(low, hn::Neg(s), r));
    }

    if (!hn::AllFalse(d, far))
        r = hn::IfThenElse(far, qlog_lanes::far_tail(d, hn::IfThenElse(far, L, k(d, -0x1p70))), r);
    return r;
}

/* ---------------------------------------------------------------------------
 * The array loop, lanes grouped by region.  A vector whose lanes fall in
 * different regions evaluates every region's chain, so within each block of
 * kQlogBlock elements the elements are sorted by the region their L lies in
 * (the bounds below are where the chains change: the regions, the centre's
 * two starts, the tail start's fits and asymptotic form, erfcx's three
 * forms, for the lower and the upper tail), and each group is computed in
 * whole vectors, its last vector padded with its own first element.  The
 * grouping only decides which elements share a vector: every lane still
 * takes its own branches by masks, so the results do not depend on it.
 * Lanes not ok take the scalar routine.  Every element of a block is read
 * before any of its outputs is written, each output once, so the output may
 * be the input array.
 * ------------------------------------------------------------------------- */
constexpr size_t kQlogBlock = 512;
/* L at or below each bound moves one group further (approximate places:
 * erfcx's y = 4 and 1.5 in the upper tail, the centre's bounds and its
 * median, erfcx's y = 1.5 and 4 and the fits' boundary in the lower tail,
 * the asymptotic start, the far tail). */
constexpr double kQlogBounds[] = {-7.7e-9, -0.0171, -0.16, -0.6931471805599453, -1.84, -4.0776,
                                  -4.605170185988091, -18.68, -160.0, -0x1p64};
constexpr size_t kQlogGroups = sizeof kQlogBounds / sizeof kQlogBounds[0] + 1;

inline size_t quantile_log_group(double L)
{
    size_t g = 0;
    for (double b : kQlogBounds)
        g += (L <= b) ? 1 : 0;
    return g; /* NaN and L >= 0: group 0 */
}

inline void quantile_log_array(const double *x, double *out, size_t n)
{
    const Df d;
    const size_t lanes = hn::Lanes(d);
    for (size_t i0 = 0; i0 < n; i0 += kQlogBlock) {
        const size_t m = (n - i0 < kQlogBlock) ? n - i0 : kQlogBlock;
        uint16_t idx[kQlogGroups][kQlogBlock];
        size_t count[kQlogGroups] = {};
        alignas(64) double xb[kQlogBlock];
        for (size_t j = 0; j < m; ++j) {
            xb[j] = x[i0 + j];
            const size_t g = quantile_log_group(xb[j]);
            idx[g][count[g]++] = static_cast<uint16_t>(j);
        }
        for (size_t g = 0; g < kQlogGroups; ++g) {
            for (size_t k = 0; k < count[g]; k += lanes) {
                alignas(64) double xs[kMaxLanes];
                alignas(64) double rs[kMaxLanes];
                alignas(64) double oks[kMaxLanes];
                const size_t used = (count[g] - k < lanes) ? count[g] - k : lanes;
                for (size_t j = 0; j < lanes; ++j)
                    xs[j] = xb[idx[g][(j < used) ? k + j : 0]];
                M ok;
                const V r = quantile_log_lanes(d, hn::Load(d, xs), ok);
                hn::Store(r, d, rs);
                hn::Store(hn::VecFromMask(d, ok), d, oks);
                for (size_t j = 0; j < used; ++j) {
                    uint64_t bits;
                    __builtin_memcpy(&bits, &oks[j], sizeof bits);
                    out[i0 + idx[g][k + j]] = (bits != 0) ? rs[j] : nd_quantile_log(xs[j]);
                }
            }
        }
    }
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
