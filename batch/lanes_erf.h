/* erf_lanes, erfc_lanes and cdf_lanes: erf, erfc and Phi on the lanes,
 * each lane the scalar routine's chain (internal; compiled once per target
 * through batch_simd.h). */
#ifndef VRQWUERF_BATCH_LANES_ERF_H
#define VRQWUERF_BATCH_LANES_ERF_H

#include "batch/lanes.h"
#include "batch/lanes_exp.h"
#include "batch/lanes_pack.h"
#include "normal/cody_erf.h"
#include "normal/constants.h"
#include "normal/erfc_core.h"

namespace vrq::batch::HWY_NAMESPACE {

/* ---------------------------------------------------------------------------
 * erf, erfc and Phi (normal/erfc_core.h, nd_erf.cpp, nd_cdf.cpp).
 * ------------------------------------------------------------------------- */

/* erf_small(x, y): Cody's A/B rational function of z = y^2 (z = 0 for
 * y <= 4.2e-16). */
template <size_t K>
HWY_INLINE PV<K> erf_small_lanes(Df d, const PV<K> &x, const PV<K> &y)
{
    using namespace vrq::cody;
    const PV<K> z = pk::IfThenElseZero(pk::Gt(y, hn::Set(d, kErfSquareCut)), pk::Mul(y, y));
    PV<K> n = pk::Mul(hn::Set(d, A[4]), z);
    PV<K> dn = z;
    for (int i = 0; i < 3; ++i) {
        n = pk::Mul(pk::Add(n, hn::Set(d, A[i])), z);
        dn = pk::Mul(pk::Add(dn, hn::Set(d, B[i])), z);
    }
    return pk::Div(pk::Mul(x, pk::Add(n, hn::Set(d, A[3]))), pk::Add(dn, hn::Set(d, B[3])));
}

/* erfc_large(y) for the lanes in `large` (y > 0.46875; other lanes: don't
 * care); ok false where the exponential left its fast path.  A branch no
 * lane takes is not evaluated. */
template <size_t K>
HWY_INLINE PV<K> erfc_large_lanes(Df d, const PV<K> &y, const PM<K> &large, PM<K> &ok)
{
    using namespace vrq::cody;
    ok = pk::AllLanes<K>(d);
    if (pk::AllFalse(d, large))
        return pk::Splat<K>(hn::Zero(d));
    const PV<K> yy = pk::Mul(y, y);
    const PV<K> s = pk::Neg(yy);
    /* the exponential's argument where a branch uses it, 0 elsewhere */
    const PM<K> tail = pk::Gt(y, hn::Set(d, kErfcTailBound));
    const PM<K> exp_used = pk::And(large, pk::And(pk::Le(y, hn::Set(d, kErfcZeroCut)),
                                                  pk::Ge(s, hn::Set(d, kExpNormalFloor))));
    PM<K> exp_ok;
    const PV<K> e = exp_pack<K>(d, pk::IfThenElseZero(exp_used, s), exp_ok);
    ok = pk::Or(exp_ok, pk::Not(exp_used));

    PV<K> result = pk::Splat<K>(hn::Zero(d));
    if (!pk::AllFalse(d, pk::AndNot(tail, large))) {
        /* 0.46875 < y <= 4: exp(s) C(y) / D(y) */
        PV<K> cn = pk::Mul(hn::Set(d, C[8]), y);
        PV<K> cd = y;
        for (int i = 0; i < 7; ++i) {
            cn = pk::Mul(pk::Add(cn, hn::Set(d, C[i])), y);
            cd = pk::Mul(pk::Add(cd, hn::Set(d, D[i])), y);
        }
        result = pk::Div(pk::Mul(e, pk::Add(cn, hn::Set(d, C[7]))), pk::Add(cd, hn::Set(d, D[7])));
    }
    if (!pk::AllFalse(d, pk::And(tail, large))) {
        /* 4 < y: (1/sqrt(pi) - P(w)/Q(w)) * (exp(s) / y), w = 1/y^2; 0 above
         * 1003.78... or below the exponential's guard */
        const PV<K> w = pk::Div(hn::Set(d, 1.0), yy);
        PV<K> pn = pk::Mul(hn::Set(d, P[5]), w);
        for (int i = 0; i < 5; ++i)
            pn = pk::Mul(pk::Add(pn, hn::Set(d, P[i])), w);
        PV<K> qd = w;
        for (int i = 0; i < 4; ++i)
            qd = pk::Mul(pk::Add(qd, hn::Set(d, Q[i])), w);
        qd = pk::Add(qd, hn::Set(d, Q[4]));
        const PV<K> ratio = pk::Div(pn, qd);
        const PV<K> asym = pk::Mul(pk::Sub(hn::Set(d, kInvSqrtPi), ratio), pk::Div(e, y));
        result = pk::IfThenElse(tail, pk::IfThenElseZero(exp_used, asym), result);
    }
    return result;
}

/* erf_small where some lane needs it (NaN lanes included), else 0. */
template <size_t K>
HWY_INLINE PV<K> erf_small_where(Df d, const PV<K> &x, const PV<K> &y, const PM<K> &large)
{
    if (pk::AllTrue(d, large))
        return pk::Splat<K>(hn::Zero(d));
    return erf_small_lanes<K>(d, x, y);
}

constexpr double kErfIsOneFrom = 6.0; /* nd_erf.cpp: |x| >= 6 gives +-1 exactly */

template <size_t K>
HWY_INLINE PV<K> sign_of(Df d, const PV<K> &x, const PV<K> &v) /* x >= 0 ? v : -v */
{
    return pk::IfThenElse(pk::Ge(x, hn::Zero(d)), v, pk::Neg(v));
}

template <size_t K>
HWY_INLINE PV<K> erf_pack(Df d, const PV<K> &x, PM<K> &ok)
{
    const PV<K> y = pk::Abs(x);
    const PM<K> large = pk::Gt(y, hn::Set(d, kErfSmallBound));
    const V one = hn::Set(d, 1.0);
    const PM<K> is_one = pk::Ge(y, hn::Set(d, kErfIsOneFrom));
    const PM<K> needs_erfc = pk::AndNot(is_one, large);
    PM<K> large_ok;
    const PV<K> r = erfc_large_lanes<K>(d, y, needs_erfc, large_ok);
    const PV<K> big = sign_of<K>(d, x, pk::Sub(one, r));
    ok = large_ok;
    const PV<K> v = pk::IfThenElse(large, big, erf_small_where<K>(d, x, y, large));
    return pk::IfThenElse(is_one, sign_of<K>(d, x, pk::Splat<K>(one)), v);
}

template <size_t K>
HWY_INLINE PV<K> erfc_pack(Df d, const PV<K> &x, PM<K> &ok)
{
    const PV<K> y = pk::Abs(x);
    const PM<K> large = pk::Gt(y, hn::Set(d, kErfSmallBound));
    PM<K> large_ok;
    const PV<K> r = erfc_large_lanes<K>(d, y, large, large_ok);
    ok = large_ok;
    const PV<K> big = pk::IfThenElse(pk::Ge(x, hn::Zero(d)), r, pk::Sub(hn::Set(d, 2.0), r));
    return pk::IfThenElse(large, big, pk::Sub(hn::Set(d, 1.0), erf_small_where<K>(d, x, y, large)));
}

/* cr_half: x/2, +0 for a subnormal x. */
template <size_t K>
HWY_INLINE PV<K> half_lanes(Df d, const PV<K> &v)
{
    const PV<K> a = pk::Abs(v);
    const PM<K> subnormal = pk::And(pk::Lt(a, hn::Set(d, 0x1p-1022)), pk::Gt(a, hn::Zero(d)));
    return pk::IfThenZeroElse(subnormal, pk::Mul(v, hn::Set(d, 0.5)));
}

/* Phi(x) = cr_half(erf(x c) + 1) for x > 0, cr_half(erfc((-x) c)) otherwise,
 * c the double nearest 1/sqrt 2.  (-x) c = -(x c) exactly, so both branches
 * share t = x c up to sign and one evaluation of the erfc core. */
template <size_t K>
HWY_INLINE PV<K> cdf_pack(Df d, const PV<K> &x, PM<K> &ok)
{
    const V c = hn::Set(d, vrq::kInvSqrt2);
    const PM<K> positive = pk::Gt(x, hn::Zero(d));
    const PV<K> t = pk::Mul(x, c);
    const PV<K> tn = pk::Mul(pk::Neg(x), c);
    const PV<K> arg = pk::IfThenElse(positive, t, tn);
    const PV<K> y = pk::Abs(arg);
    const PM<K> large = pk::Gt(y, hn::Set(d, kErfSmallBound));
    const PM<K> is_one = pk::And(positive, pk::Ge(y, hn::Set(d, kErfIsOneFrom)));
    PM<K> large_ok;
    const PV<K> r = erfc_large_lanes<K>(d, y, pk::AndNot(is_one, large), large_ok);
    const PV<K> small = erf_small_where<K>(d, arg, y, large);
    const V one = hn::Set(d, 1.0);
    /* erf(t) for the positive lanes (t > 0 there) */
    const PV<K> erf_large = pk::IfThenElse(pk::Ge(y, hn::Set(d, kErfIsOneFrom)), one, pk::Sub(one, r));
    const PV<K> erf_v = pk::IfThenElse(large, erf_large, small);
    /* erfc(arg) for the others (arg >= 0 or NaN there: no 2 - r branch, but
     * NaN gives the small branch like the scalar code) */
    const PV<K> erfc_large_v = pk::IfThenElse(pk::Ge(arg, hn::Zero(d)), r, pk::Sub(hn::Set(d, 2.0), r));
    const PV<K> erfc_v = pk::IfThenElse(large, erfc_large_v, pk::Sub(one, small));
    const PV<K> v = pk::IfThenElse(positive, pk::Add(erf_v, one), erfc_v);
    ok = large_ok;
    return half_lanes<K>(d, v);
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
