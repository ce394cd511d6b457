/* erf_pack, erfc_pack and cdf_pack: erf, erfc and Phi on the lanes of a
 * pack of vectors, each lane the scalar routine's chain (internal; compiled once per target
 * through batch_simd.h). */
#ifndef VRQWUERF_BATCH_LANES_ERF_H
#define VRQWUERF_BATCH_LANES_ERF_H

#include "batch/lanes.h"
#include "batch/lanes_exp.h"
#include "batch/lanes_pack.h"
#include "normal/cody_erf.h"
#include "normal/constants.h"
#include "normal/erfc_core.h"
#include <vrqwuerf/kernel.h>

namespace vrq::batch::HWY_NAMESPACE {

/* ---------------------------------------------------------------------------
 * erf, erfc and Phi (normal/erfc_core.h, nd_erf.cpp, nd_cdf.cpp).
 * ------------------------------------------------------------------------- */

/* Cody's asymptotic ratio P(w)/Q(w) of erfc for y > 4, w = 1/y^2 (shared by
 * erfc_large and ig_cdf's tail term). */
template <size_t K>
HWY_INLINE PV<K> erfc_asymptotic_ratio(Df d, const PV<K> &w)
{
    using namespace vrq::cody;
    PV<K> pn = pk::Mul(hn::Set(d, P[5]), w);
    for (int i = 0; i < 5; ++i)
        pn = pk::Mul(pk::Add(pn, hn::Set(d, P[i])), w);
    PV<K> qd = w;
    for (int i = 0; i < 4; ++i)
        qd = pk::Mul(pk::Add(qd, hn::Set(d, Q[i])), w);
    qd = pk::Add(qd, hn::Set(d, Q[4]));
    return pk::Div(pn, qd);
}

/* erfc_large(y) for lanes all in (0.46875, 4] (mid), e = exp(-y^2):
 * exp(-y^2) C(y) / D(y). */
template <size_t K>
HWY_INLINE PV<K> erfc_mid(Df d, const PV<K> &y, const PV<K> &e)
{
    using namespace vrq::cody;
    PV<K> cn = pk::Mul(hn::Set(d, C[8]), y);
    PV<K> cd = y;
    for (int i = 0; i < 7; ++i) {
        cn = pk::Mul(pk::Add(cn, hn::Set(d, C[i])), y);
        cd = pk::Mul(pk::Add(cd, hn::Set(d, D[i])), y);
    }
    return pk::Div(pk::Mul(e, pk::Add(cn, hn::Set(d, C[7]))), pk::Add(cd, hn::Set(d, D[7])));
}

/* erfc_large(y) for lanes above 4 (tail) within the exponential's guard,
 * e = exp(-y^2): (1/sqrt(pi) - P(w)/Q(w)) (e / y), w = 1/y^2. */
template <size_t K>
HWY_INLINE PV<K> erfc_tail(Df d, const PV<K> &y, const PV<K> &e)
{
    using namespace vrq::cody;
    const PV<K> w = pk::Div(hn::Set(d, 1.0), pk::Mul(y, y));
    const PV<K> ratio = erfc_asymptotic_ratio(d, w);
    return pk::Mul(pk::Sub(hn::Set(d, kInvSqrtPi), ratio), pk::Div(e, y));
}

/* Tail lanes up to this y have -y^2 >= -702.25: within the exponential's
 * fast range (|k| <= 522000 there, -y^2 > -706.7) and above its guard. */
constexpr double kErfcTailNarrow = 26.5;

/* The tail lanes of erfc_large that take the exponential: y up to
 * 1003.78... and -y^2 at or above the exponential's guard. */
template <size_t K>
HWY_INLINE PM<K> erfc_tail_exp(Df d, const PV<K> &y, const PV<K> &s)
{
    return pk::And(pk::Le(y, hn::Set(d, kErfcZeroCut)), pk::Ge(s, hn::Set(d, kExpNormalFloor)));
}

/* erf_small(x, y) in every lane: Cody's A/B rational of z = y^2 (z = 0
 * for y <= 4.2e-16), for a pack all of whose lanes are small. */
template <size_t K>
HWY_INLINE PV<K> erf_small_only(Df d, const PV<K> &x, const PV<K> &y, const PV<K> &yy)
{
    using namespace vrq::cody;
    const PV<K> z = pk::IfThenElseZero(pk::Gt(y, hn::Set(d, kErfSquareCut)), yy);
    PV<K> n = pk::Mul(hn::Set(d, A[4]), z);
    PV<K> dn = z;
    for (int i = 0; i < 3; ++i) {
        n = pk::Mul(pk::Add(n, hn::Set(d, A[i])), z);
        dn = pk::Mul(pk::Add(dn, hn::Set(d, B[i])), z);
    }
    return pk::Div(pk::Mul(x, pk::Add(n, hn::Set(d, A[3]))), pk::Add(dn, hn::Set(d, B[3])));
}

/* exp(-y^2) (s = -y^2) in the lanes that use it (exp_used: the mid lanes and
 * the tail lanes within erfc_tail_exp), from an argument of 0 elsewhere;
 * ok is false where the exponential left its fast path. */
template <size_t K>
HWY_INLINE PV<K> erf_exp_where_used(Df d, const PV<K> &y, const PV<K> &s, const PM<K> &mid, const PM<K> &tail,
                                    bool any_mid, bool any_tail, PM<K> &exp_used, PM<K> &ok)
{
    ok = mask_all<K>(d);
    exp_used = mid;
    if (any_tail) {
        exp_used = pk::Or(mid, pk::And(tail, erfc_tail_exp<K>(d, y, s)));
        PM<K> exp_ok;
        const PV<K> e = exp_pack<K, false>(d, pk::IfThenElseZero(exp_used, s), exp_ok);
        ok = pk::Or(exp_ok, pk::Not(exp_used));
        return e;
    }
    if (any_mid) {
        PM<K> exp_ok; /* arguments in [-16, 0]: the exponential's fast range */
        const PV<K> e = exp_pack<K, true>(d, pk::IfThenElseZero(mid, s), exp_ok);
        ok = pk::Or(exp_ok, pk::Not(mid));
        return e;
    }
    return pk::Splat<K>(hn::Zero(d));
}

/* The small and mid lanes' shared pair of Horner chains (see erf_core):
 * erf_small(x, y) in the small lanes, exp(-y^2) C(y) / D(y) in the mid
 * lanes (e = exp(-y^2)). */
template <size_t K>
HWY_INLINE PV<K> erf_small_mid(Df d, const PV<K> &x, const PV<K> &y, const PV<K> &yy, const PV<K> &e,
                               const PM<K> &mid, bool any_mid)
{
    using namespace vrq::cody;
    /* each lane's coefficient: mid ? cm : cs */
    const auto coef = [&](double cm, double cs) { return pk::IfThenElse(mid, hn::Set(d, cm), hn::Set(d, cs)); };
    const PV<K> z = pk::IfThenElseZero(pk::Gt(y, hn::Set(d, kErfSquareCut)), yy);
    PV<K> n = pk::Mul(hn::Set(d, A[4]), z);
    PV<K> dn = z;
    PV<K> v = z;
    if (any_mid) {
        PV<K> cn = pk::Mul(hn::Set(d, C[8]), y);
        PV<K> cd = y;
        for (int i = 0; i < 4; ++i) {
            cn = pk::Mul(pk::Add(cn, hn::Set(d, C[i])), y);
            cd = pk::Mul(pk::Add(cd, hn::Set(d, D[i])), y);
        }
        n = pk::IfThenElse(mid, cn, n);
        dn = pk::IfThenElse(mid, cd, dn);
        v = pk::IfThenElse(mid, y, z);
    }
    for (int i = 0; i < 3; ++i) {
        n = pk::Mul(pk::Add(n, coef(C[4 + i], A[i])), v);
        dn = pk::Mul(pk::Add(dn, coef(D[4 + i], B[i])), v);
    }
    return pk::Div(pk::Mul(pk::IfThenElse(mid, e, x), pk::Add(n, coef(C[7], A[3]))), pk::Add(dn, coef(D[7], B[3])));
}

/* The branches of erf_small and erfc_large (normal/erfc_core.h) on a pack.
 * Each lane, by y = |x|, takes
 *   y <= 0.46875 or NaN (small): erf_small(x, y), Cody's A/B rational
 *     function of z = y^2 (z = 0 for y <= 4.2e-16);
 *   0.46875 < y <= 4 (mid): erfc_large(y) = exp(-y^2) C(y) / D(y);
 *   4 < y (tail): erfc_large(y) by the asymptotic P/Q set, 0 above
 *     1003.78... or below the exponential's guard.
 * Only the large lanes in `used` need their value (the others are +-1 for
 * the caller).  ok is false where the exponential left its fast path.
 *
 * The small and mid lanes share one pair of Horner chains: the mid lanes
 * run C/D's first four steps on y, then the small lanes join with A[4] z and
 * z, and the last three steps take each lane's own coefficient and variable
 * (C, D and y, or A, B and z), the final numerator factor being exp(-y^2) or
 * x.  Each lane thus runs exactly its own branch's operations, and a pack
 * that mixes the two branches pays one chain and one division.  A branch no
 * lane of the pack takes is not evaluated; a pack all of one branch runs
 * that branch's chain alone, with no per-lane choice of coefficients. */
template <size_t K>
HWY_INLINE PV<K> erf_core(Df d, const PV<K> &x, const PV<K> &y, const PM<K> &large,
                          const PM<K> &used, PM<K> &ok)
{
    const PM<K> above4 = pk::Gt(y, hn::Set(d, kErfcTailBound));
    const PM<K> mid = pk::AndNot(above4, large);
    const PM<K> tail = pk::And(above4, used);
    const bool any_small = !every_lane(d, large);
    const bool any_mid = any_lane(d, mid);
    const bool any_tail = any_lane(d, tail);
    const PV<K> yy = pk::Mul(y, y);
    const PV<K> s = pk::Neg(yy);
    if (!any_small && !any_tail) { /* every lane mid; arguments in [-16, 0]: the exponential's fast range */
        const PV<K> e = exp_pack<K, true>(d, s, ok);
        return erfc_mid<K>(d, y, e);
    }
    if (!any_mid && !any_tail) { /* every lane small */
        ok = mask_all<K>(d);
        return erf_small_only<K>(d, x, y, yy);
    }
    PM<K> exp_used;
    const PV<K> e = erf_exp_where_used<K>(d, y, s, mid, tail, any_mid, any_tail, exp_used, ok);
    PV<K> result = pk::Splat<K>(hn::Zero(d));
    if (any_small || any_mid)
        result = erf_small_mid<K>(d, x, y, yy, e, mid, any_mid);
    if (any_tail)
        result = pk::IfThenElse(tail, pk::IfThenElseZero(exp_used, erfc_tail<K>(d, y, e)), result);
    return result;
}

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
    const PV<K> core = erf_core<K>(d, x, y, large, pk::AndNot(is_one, large), ok);
    const PV<K> v = pk::IfThenElse(large, sign_of<K>(d, x, pk::Sub(one, core)), core);
    return pk::IfThenElse(is_one, sign_of<K>(d, x, pk::Splat<K>(one)), v);
}

template <size_t K>
HWY_INLINE PV<K> erfc_pack(Df d, const PV<K> &x, PM<K> &ok)
{
    const PV<K> y = pk::Abs(x);
    const PM<K> large = pk::Gt(y, hn::Set(d, kErfSmallBound));
    const PV<K> core = erf_core<K>(d, x, y, large, large, ok);
    const PV<K> big = pk::IfThenElse(pk::Ge(x, hn::Zero(d)), core, pk::Sub(hn::Set(d, 2.0), core));
    return pk::IfThenElse(large, big, pk::Sub(hn::Set(d, 1.0), core));
}

/* vrq_half: x/2, +0 for a subnormal x. */
template <size_t K>
HWY_INLINE PV<K> half_lanes(Df d, const PV<K> &v)
{
    const PV<K> a = pk::Abs(v);
    const PM<K> subnormal = pk::And(pk::Lt(a, hn::Set(d, 0x1p-1022)), pk::Gt(a, hn::Zero(d)));
    return pk::IfThenZeroElse(subnormal, pk::Mul(v, hn::Set(d, 0.5)));
}

/* Phi(x) = vrq_half(erf(x c) + 1) for x > 0, vrq_half(erfc((-x) c)) otherwise,
 * c the double nearest 1/sqrt 2.  With t = x c, (-x) c = -t exactly, so
 * both share y = |t|.  A small lane's erf_small is odd in its first argument
 * bit for bit (x times the A/B ratio, both roundings symmetric), so
 * erfc(-t) = 1 - erf_small(-t) = 1 + erf_small(t) = erf(t) + 1: one value for
 * either sign.  A large lane gives (1 - r) + 1, or 1 + 1 from y >= 6, for
 * x > 0 and r = erfc_large(y) otherwise. */
template <size_t K>
HWY_INLINE PV<K> cdf_pack(Df d, const PV<K> &x, PM<K> &ok)
{
    const V one = hn::Set(d, 1.0);
    const PV<K> t = pk::Mul(x, hn::Set(d, vrq::kInvSqrt2));
    const PV<K> y = pk::Abs(t);
    const PM<K> positive = pk::Gt(x, hn::Zero(d));
    const PM<K> large = pk::Gt(y, hn::Set(d, kErfSmallBound));
    const PM<K> erf_one = pk::Ge(y, hn::Set(d, kErfIsOneFrom));
    const PM<K> used = pk::AndNot(pk::And(positive, erf_one), large);
    const PV<K> core = erf_core<K>(d, t, y, large, used, ok);
    const PV<K> upper = pk::Add(pk::IfThenElse(erf_one, one, pk::Sub(one, core)), one);
    const PV<K> v = pk::IfThenElse(large, pk::IfThenElse(positive, upper, core), pk::Add(core, one));
    return half_lanes<K>(d, v);
}

/* The three routines for the array loop (batch_simd.h, erf_family): the
 * pack (pack), y of erf_core on one vector (y: |x|, or |x c| for Phi), the
 * large lanes whose value is used (used), the result of a pack all of whose
 * lanes are large from erfc_large's value r (large: the same as pack gives
 * them), and the scalar routine. */
struct ErfRoutine {
    template <size_t K>
    static HWY_INLINE PV<K> pack(Df d, const PV<K> &x, PM<K> &ok)
    {
        return erf_pack<K>(d, x, ok);
    }
    static HWY_INLINE V y(Df /*d*/, V x) { return hn::Abs(x); }
    template <size_t K> /* below 6 */
    static HWY_INLINE PM<K> used(Df d, const PV<K> & /*x*/, const PV<K> &y)
    {
        return pk::Lt(y, hn::Set(d, kErfIsOneFrom));
    }
    template <size_t K> /* +-(1 - r), +-1 from y >= 6 */
    static HWY_INLINE PV<K> large(Df d, const PV<K> &x, const PV<K> &y, const PV<K> &r)
    {
        const V one = hn::Set(d, 1.0);
        const PM<K> is_one = pk::Ge(y, hn::Set(d, kErfIsOneFrom));
        if (no_lane(d, is_one))
            return sign_of<K>(d, x, pk::Sub(one, r));
        return pk::IfThenElse(is_one, sign_of<K>(d, x, pk::Splat<K>(one)), sign_of<K>(d, x, pk::Sub(one, r)));
    }
    static double scalar(double x) { return nd_erf(x); }
};

struct ErfcRoutine {
    template <size_t K>
    static HWY_INLINE PV<K> pack(Df d, const PV<K> &x, PM<K> &ok)
    {
        return erfc_pack<K>(d, x, ok);
    }
    static HWY_INLINE V y(Df /*d*/, V x) { return hn::Abs(x); }
    template <size_t K> /* every lane */
    static HWY_INLINE PM<K> used(Df d, const PV<K> & /*x*/, const PV<K> & /*y*/)
    {
        return mask_all<K>(d);
    }
    template <size_t K> /* r, or 2 - r for x < 0 */
    static HWY_INLINE PV<K> large(Df d, const PV<K> &x, const PV<K> & /*y*/, const PV<K> &r)
    {
        return pk::IfThenElse(pk::Ge(x, hn::Zero(d)), r, pk::Sub(hn::Set(d, 2.0), r));
    }
    static double scalar(double x) { return nd_erfc(x); }
};

struct CdfRoutine {
    template <size_t K>
    static HWY_INLINE PV<K> pack(Df d, const PV<K> &x, PM<K> &ok)
    {
        return cdf_pack<K>(d, x, ok);
    }
    static HWY_INLINE V y(Df d, V x) { return hn::Abs(hn::Mul(x, hn::Set(d, vrq::kInvSqrt2))); }
    template <size_t K> /* all but x > 0 with y >= 6 */
    static HWY_INLINE PM<K> used(Df d, const PV<K> &x, const PV<K> &y)
    {
        return pk::Not(pk::And(pk::Gt(x, hn::Zero(d)), pk::Ge(y, hn::Set(d, kErfIsOneFrom))));
    }
    template <size_t K> /* vrq_half((1 - r) + 1), or of 1 + 1 from y >= 6, for x > 0; vrq_half(r) otherwise */
    static HWY_INLINE PV<K> large(Df d, const PV<K> &x, const PV<K> &y, const PV<K> &r)
    {
        const PM<K> positive = pk::Gt(x, hn::Zero(d));
        if (no_lane(d, positive))
            return half_lanes<K>(d, r);
        const V one = hn::Set(d, 1.0);
        const PV<K> upper = pk::Add(pk::IfThenElse(pk::Ge(y, hn::Set(d, kErfIsOneFrom)), pk::Splat<K>(one),
                                                   pk::Sub(one, r)),
                                    one);
        return half_lanes<K>(d, pk::IfThenElse(positive, upper, r));
    }
    static double scalar(double x) { return nd_cdf(x); }
};

} // namespace vrq::batch::HWY_NAMESPACE

#endif
