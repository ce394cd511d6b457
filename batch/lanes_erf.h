/* erf_lanes, erfc_lanes and cdf_lanes: erf, erfc and Phi on the lanes,
 * each lane the scalar routine's chain (internal; compiled once per target
 * through batch_simd.h). */
#ifndef VRQWUERF_BATCH_LANES_ERF_H
#define VRQWUERF_BATCH_LANES_ERF_H

#include "batch/lanes.h"
#include "batch/lanes_exp.h"
#include "normal/cody_erf.h"
#include "normal/constants.h"
#include "normal/erfc_core.h"

namespace vrq::batch::HWY_NAMESPACE {

/* ---------------------------------------------------------------------------
 * erf, erfc and Phi (normal/erfc_core.h, nd_erf.cpp, nd_cdf.cpp).
 * ------------------------------------------------------------------------- */

/* erf_small(x, y): Cody's A/B rational function of z = y^2 (z = 0 for
 * y <= 4.2e-16). */
inline V erf_small_lanes(Df d, V x, V y)
{
    using namespace vrq::cody;
    const V z = hn::IfThenElseZero(hn::Gt(y, hn::Set(d, kErfSquareCut)), hn::Mul(y, y));
    V n = hn::Mul(hn::Set(d, A[4]), z);
    V dn = z;
    for (int i = 0; i < 3; ++i) {
        n = hn::Mul(hn::Add(n, hn::Set(d, A[i])), z);
        dn = hn::Mul(hn::Add(dn, hn::Set(d, B[i])), z);
    }
    return hn::Div(hn::Mul(x, hn::Add(n, hn::Set(d, A[3]))), hn::Add(dn, hn::Set(d, B[3])));
}

/* erfc_large(y) for the lanes in `large` (y > 0.46875; other lanes: don't
 * care); ok false where the exponential left its fast path.  A branch no
 * lane takes is not evaluated. */
inline V erfc_large_lanes(Df d, V y, M large, M &ok)
{
    using namespace vrq::cody;
    ok = hn::Eq(y, y);
    ok = hn::Or(ok, hn::Not(ok)); /* every lane */
    if (hn::AllFalse(d, large))
        return hn::Zero(d);
    const V yy = hn::Mul(y, y);
    const V s = hn::Neg(yy);
    /* the exponential's argument where a branch uses it, 0 elsewhere */
    const M tail = hn::Gt(y, hn::Set(d, kErfcTailBound));
    const M exp_used = hn::And(large, hn::And(hn::Le(y, hn::Set(d, kErfcZeroCut)),
                                              hn::Ge(s, hn::Set(d, kExpNormalFloor))));
    M exp_ok;
    const V e = exp_lanes(d, hn::IfThenElseZero(exp_used, s), exp_ok);
    ok = hn::Or(exp_ok, hn::Not(exp_used));

    V result = hn::Zero(d);
    if (!hn::AllFalse(d, hn::AndNot(tail, large))) {
        /* 0.46875 < y <= 4: exp(s) C(y) / D(y) */
        V cn = hn::Mul(hn::Set(d, C[8]), y);
        V cd = y;
        for (int i = 0; i < 7; ++i) {
            cn = hn::Mul(hn::Add(cn, hn::Set(d, C[i])), y);
            cd = hn::Mul(hn::Add(cd, hn::Set(d, D[i])), y);
        }
        result = hn::Div(hn::Mul(e, hn::Add(cn, hn::Set(d, C[7]))), hn::Add(cd, hn::Set(d, D[7])));
    }
    if (!hn::AllFalse(d, hn::And(tail, large))) {
        /* 4 < y: (1/sqrt(pi) - P(w)/Q(w)) * (exp(s) / y), w = 1/y^2; 0 above
         * 1003.78... or below the exponential's guard */
        const V w = hn::Div(hn::Set(d, 1.0), yy);
        V pn = hn::Mul(hn::Set(d, P[5]), w);
        for (int i = 0; i < 5; ++i)
            pn = hn::Mul(hn::Add(pn, hn::Set(d, P[i])), w);
        V qd = w;
        for (int i = 0; i < 4; ++i)
            qd = hn::Mul(hn::Add(qd, hn::Set(d, Q[i])), w);
        qd = hn::Add(qd, hn::Set(d, Q[4]));
        const V ratio = hn::Div(pn, qd);
        const V asym = hn::Mul(hn::Sub(hn::Set(d, kInvSqrtPi), ratio), hn::Div(e, y));
        result = hn::IfThenElse(tail, hn::IfThenElseZero(exp_used, asym), result);
    }
    return result;
}

/* erf_small where some lane needs it (NaN lanes included), else 0. */
inline V erf_small_where(Df d, V x, V y, M large)
{
    return hn::AllTrue(d, large) ? hn::Zero(d) : erf_small_lanes(d, x, y);
}

constexpr double kErfIsOneFrom = 6.0; /* nd_erf.cpp: |x| >= 6 gives +-1 exactly */

inline V sign_of(Df d, V x, V v) /* x >= 0 ? v : -v */
{
    return hn::IfThenElse(hn::Ge(x, hn::Zero(d)), v, hn::Neg(v));
}

inline V erf_lanes(Df d, V x, M &ok)
{
    const V y = hn::Abs(x);
    const M large = hn::Gt(y, hn::Set(d, kErfSmallBound));
    const V one = hn::Set(d, 1.0);
    const M is_one = hn::Ge(y, hn::Set(d, kErfIsOneFrom));
    const M needs_erfc = hn::AndNot(is_one, large);
    M large_ok;
    const V r = erfc_large_lanes(d, y, needs_erfc, large_ok);
    const V big = sign_of(d, x, hn::Sub(one, r));
    ok = large_ok;
    const V v = hn::IfThenElse(large, big, erf_small_where(d, x, y, large));
    return hn::IfThenElse(is_one, sign_of(d, x, one), v);
}

inline V erfc_lanes(Df d, V x, M &ok)
{
    const V y = hn::Abs(x);
    const M large = hn::Gt(y, hn::Set(d, kErfSmallBound));
    M large_ok;
    const V r = erfc_large_lanes(d, y, large, large_ok);
    ok = large_ok;
    const V big = hn::IfThenElse(hn::Ge(x, hn::Zero(d)), r, hn::Sub(hn::Set(d, 2.0), r));
    return hn::IfThenElse(large, big, hn::Sub(hn::Set(d, 1.0), erf_small_where(d, x, y, large)));
}

/* cr_half: x/2, +0 for a subnormal x. */
inline V half_lanes(Df d, V v)
{
    const V a = hn::Abs(v);
    const M subnormal = hn::And(hn::Lt(a, hn::Set(d, 0x1p-1022)), hn::Gt(a, hn::Zero(d)));
    return hn::IfThenZeroElse(subnormal, hn::Mul(v, hn::Set(d, 0.5)));
}

/* Phi(x) = cr_half(erf(x c) + 1) for x > 0, cr_half(erfc((-x) c)) otherwise,
 * c the double nearest 1/sqrt 2.  (-x) c = -(x c) exactly, so both branches
 * share t = x c up to sign and one evaluation of the erfc core. */
inline V cdf_lanes(Df d, V x, M &ok)
{
    const V c = hn::Set(d, vrq::kInvSqrt2);
    const M positive = hn::Gt(x, hn::Zero(d));
    const V t = hn::Mul(x, c);
    const V tn = hn::Mul(hn::Neg(x), c);
    const V arg = hn::IfThenElse(positive, t, tn);
    const V y = hn::Abs(arg);
    const M large = hn::Gt(y, hn::Set(d, kErfSmallBound));
    const M is_one = hn::And(positive, hn::Ge(y, hn::Set(d, kErfIsOneFrom)));
    M large_ok;
    const V r = erfc_large_lanes(d, y, hn::AndNot(is_one, large), large_ok);
    const V small = erf_small_where(d, arg, y, large);
    const V one = hn::Set(d, 1.0);
    /* erf(t) for the positive lanes (t > 0 there) */
    const V erf_large = hn::IfThenElse(hn::Ge(y, hn::Set(d, kErfIsOneFrom)), one, hn::Sub(one, r));
    const V erf_v = hn::IfThenElse(large, erf_large, small);
    /* erfc(arg) for the others (arg >= 0 or NaN there: no 2 - r branch, but
     * NaN gives the small branch like the scalar code) */
    const V erfc_large_v = hn::IfThenElse(hn::Ge(arg, hn::Zero(d)), r, hn::Sub(hn::Set(d, 2.0), r));
    const V erfc_v = hn::IfThenElse(large, erfc_large_v, hn::Sub(one, small));
    const V v = hn::IfThenElse(positive, hn::Add(erf_v, one), erfc_v);
    ok = large_ok;
    return half_lanes(d, v);
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
