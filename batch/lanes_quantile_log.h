/* quantile_log_lanes: the standard normal quantile from the log of the
 * probability, nd_quantile_log, on the lanes (internal; compiled once per
 * target through batch_simd.h).
 *
 * Method.  normal/nd_quantile_log.cpp's chain in every lane, with its
 * constants (normal/quantile_log_coeffs.h, normal/quantile_fit.h,
 * normal/cody_erf.h): the same operations on the same operands in the same
 * order, double-double steps by batch/lanes_dd.h on packs (Dekker's split
 * and exact product, as the scalar helpers; no fused multiply-add).  Its
 * regions and branches become masks, and a chain no lane needs is not
 * evaluated:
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
 * exp and log are vrq_exp_lanes and vrq_log_lanes (batch/lanes_patch.h: the
 * vector fast path, lanes that leave it recomputed by the scalar routine on
 * that lane alone); the square root is the IEEE one, as vrq_sqrt.
 * The chains run on packs of K vectors (batch/lanes_pack.h: K independent
 * chains interleaved op by op; K = 4 on AVX2, 2 elsewhere),
 * except the centre's series and erfcx's compensated Horner, which run one
 * member at a time (a pack of their running sums would spill).  Neither
 * changes a bit: each vector sees the single-vector chain.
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
#include "batch/lanes_pack.h"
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

template <size_t K>
inline PV<K> zero_pack(Df d)
{
    return pk::Splat<K>(hn::Zero(d));
}

template <size_t K>
inline PV<K> sqrt_pack(const PV<K> &x)
{
    return pk::zip([](const V &v) { return hn::Sqrt(v); }, x);
}

/* e^x and ln x correctly rounded in every lane of every member
 * (batch/lanes_patch.h, member by member). */
template <size_t K>
inline PV<K> vrq_log_pack(Df d, const PV<K> &x)
{
    PV<K> r;
    for (size_t i = 0; i < K; ++i)
        r.v[i] = vrq_log_lanes(d, x.v[i]);
    return r;
}
template <size_t K>
inline PV<K> vrq_exp_pack(Df d, const PV<K> &x)
{
    PV<K> r;
    for (size_t i = 0; i < K; ++i)
        r.v[i] = vrq_exp_lanes(d, x.v[i]);
    return r;
}

/* vrq::qfit::central_estrin(c) */
template <size_t K>
inline PV<K> central_fit(Df d, const PV<K> &c)
{
    using vrq::qfit::kD;
    using vrq::qfit::kN;
    const PV<K> c2 = pk::Mul(c, c);
    const PV<K> c4 = pk::Mul(c2, c2);
    const PV<K> n = pk::Add(
        pk::Add(pk::Add(k(d, kN[0]), pk::Mul(k(d, kN[1]), c)),
                pk::Mul(pk::Add(k(d, kN[2]), pk::Mul(k(d, kN[3]), c)), c2)),
        pk::Mul(pk::Add(pk::Add(k(d, kN[4]), pk::Mul(k(d, kN[5]), c)),
                        pk::Mul(pk::Add(k(d, kN[6]), pk::Mul(k(d, kN[7]), c)), c2)),
                c4));
    const PV<K> dn = pk::Add(
        pk::Add(pk::Add(k(d, kD[0]), pk::Mul(k(d, kD[1]), c)),
                pk::Mul(pk::Add(k(d, kD[2]), pk::Mul(k(d, kD[3]), c)), c2)),
        pk::Mul(pk::Add(pk::Add(k(d, kD[4]), pk::Mul(k(d, kD[5]), c)),
                        pk::Mul(pk::Add(k(d, kD[6]), pk::Mul(k(d, kD[7]), c)), c2)),
                c4));
    return pk::Mul(c, pk::Div(n, dn));
}

/* vrq::qfit::tail_estrin(c) */
template <size_t K>
inline PV<K> tail_fit(Df d, const PV<K> &c)
{
    using vrq::qfit::kP;
    using vrq::qfit::kQ;
    const PV<K> t = pk::Div(k(d, 1.0), c);
    const PV<K> t2 = pk::Mul(t, t);
    const PV<K> t4 = pk::Mul(t2, t2);
    const PV<K> n = pk::Add(
        pk::Add(pk::Add(pk::Add(k(d, kP[0]), pk::Mul(k(d, kP[1]), t)),
                        pk::Mul(pk::Add(k(d, kP[2]), pk::Mul(k(d, kP[3]), t)), t2)),
                pk::Mul(pk::Add(pk::Add(k(d, kP[4]), pk::Mul(k(d, kP[5]), t)),
                                pk::Mul(pk::Add(k(d, kP[6]), pk::Mul(k(d, kP[7]), t)), t2)),
                        t4)),
        pk::Mul(k(d, kP[8]), pk::Mul(t4, t4)));
    const PV<K> dn = pk::Add(
        pk::Add(pk::Add(k(d, kQ[0]), pk::Mul(k(d, kQ[1]), t)),
                pk::Mul(pk::Add(k(d, kQ[2]), pk::Mul(k(d, kQ[3]), t)), t2)),
        pk::Mul(pk::Add(pk::Add(k(d, kQ[4]), pk::Mul(k(d, kQ[5]), t)), pk::Mul(pk::Add(k(d, kQ[6]), t), t2)),
                t4));
    return pk::Div(pk::Mul(c, n), dn);
}

/* asymptotic_start(l): three fixed-point passes of the tail's asymptotic
 * equation, for l < -160. */
template <size_t K>
inline PV<K> asymptotic_start(Df d, const PV<K> &l)
{
    using namespace vrq::qlog;
    const V one = k(d, 1.0);
    const V two = k(d, 2.0);
    const PV<K> u = pk::Mul(two, pk::Sub(pk::Neg(l), k(d, vrq::dd::kLnSqrt2Pi.hi)));
    const PV<K> lu = vrq_log_pack<K>(d, u);
    const PV<K> iu = pk::Div(one, u);
    const PV<K> x = pk::Mul(lu, iu);
    const PV<K> v0 = pk::Sub(u, lu);
    const PV<K> lv0 = pk::Sub(lu, pk::Mul(x, pk::Add(pk::Add(one, pk::Mul(k(d, 0.5), x)),
                                                 pk::Mul(pk::Mul(x, x), pk::Add(k(d, kThird), pk::Mul(k(d, 0.25), x))))));
    const PV<K> iv0 = pk::Mul(iu, pk::Add(one, pk::Mul(x, pk::Add(one, x))));
    const PV<K> v1 = pk::Sub(pk::Sub(u, lv0), pk::Mul(two, iv0));
    const PV<K> dv = pk::Mul(pk::Sub(v1, v0), iv0);
    const PV<K> v2 = pk::Add(pk::Sub(pk::Sub(u, pk::Add(lv0, dv)), pk::Mul(pk::Mul(two, iv0), pk::Sub(one, dv))),
                         pk::Mul(k(d, 5.0), pk::Mul(iv0, iv0)));
    return sqrt_pack(v2);
}

/* tail_start(l) in the lanes of `need` (others: zero). */
template <size_t K>
inline PV<K> tail_start(Df d, const PV<K> &l, const PM<K> &need)
{
    using namespace vrq::qlog;
    const PM<K> asym = pk::And(need, pk::Lt(l, k(d, kFitDownTo)));
    const PM<K> fit = pk::AndNot(asym, need);
    PV<K> r = zero_pack<K>(d);
    if (any_lane(d, fit)) {
        const PV<K> lf = pk::IfThenElse(fit, l, k(d, -1.0));
        const PV<K> c = pk::Sub(sqrt_pack(pk::Mul(k(d, -2.0), lf)), k(d, vrq::qfit::kC0));
        const PM<K> central = pk::Gt(lf, k(d, kLnFitBoundary));
        const PM<K> cm = pk::And(fit, central);
        const PM<K> tm = pk::AndNot(central, fit);
        if (any_lane(d, cm))
            r = pk::IfThenElse(cm, central_fit(d, c), r);
        if (any_lane(d, tm))
            r = pk::IfThenElse(tm, tail_fit(d, c), r);
    }
    if (any_lane(d, asym))
        r = pk::IfThenElse(asym, asymptotic_start(d, pk::IfThenElse(asym, l, k(d, -200.0))), r);
    return r;
}

/* erfcx(y) for y <= 1.5: Cody's C/D rational by compensated Horner, as in
 * the scalar routine. */
template <size_t K>
inline PDD<K> erfcx_compensated(Df d, const PV<K> &y)
{
    using namespace vrq::cody;
    PV<K> nh = pk::Splat<K>(k(d, C[8]));
    PV<K> nl = zero_pack<K>(d);
    PV<K> dh = pk::Splat<K>(k(d, 1.0));
    PV<K> dl = zero_pack<K>(d);
    for (int i = 0; i < 8; ++i) {
        const PDD<K> np = dd_two_prod(d, nh, y);
        const PDD<K> ns = dd_two_sum(np.hi, k(d, C[i]));
        nl = pk::Add(pk::Mul(nl, y), pk::Add(np.lo, ns.lo));
        nh = ns.hi;
        const PDD<K> dp = dd_two_prod(d, dh, y);
        const PDD<K> ds = dd_two_sum(dp.hi, k(d, D[i]));
        dl = pk::Add(pk::Mul(dl, y), pk::Add(dp.lo, ds.lo));
        dh = ds.hi;
    }
    const PDD<K> n = dd_fast_two_sum(nh, nl);
    const PDD<K> dn = dd_fast_two_sum(dh, dl);
    const PV<K> qh = pk::Div(n.hi, dn.hi);
    const PDD<K> r = dd_add(n, dd_neg(dd_mul(d, dn, qh)));
    return dd_fast_two_sum(qh, pk::Div(r.hi, dn.hi));
}

/* erfcx(y) for y > 4: (1/sqrt(pi) - P(w)/Q(w)) / y, w = 1/y^2. */
template <size_t K>
HWY_INLINE PV<K> erfcx_asymptotic(Df d, const PV<K> &y)
{
    using namespace vrq::cody;
    const PV<K> w = pk::Div(k(d, 1.0), pk::Mul(y, y));
    const PV<K> w2 = pk::Mul(w, w);
    const PV<K> w4 = pk::Mul(w2, w2);
    const PV<K> n = pk::Add(
        pk::Mul(pk::Add(pk::Add(k(d, P[4]), pk::Mul(k(d, P[3]), w)),
                        pk::Mul(pk::Add(k(d, P[2]), pk::Mul(k(d, P[1]), w)), w2)),
                w),
        pk::Mul(pk::Mul(pk::Add(k(d, P[0]), pk::Mul(k(d, P[5]), w)), w4), w));
    const PV<K> dn = pk::Add(pk::Add(pk::Add(k(d, Q[4]), pk::Mul(k(d, Q[3]), w)),
                                 pk::Mul(pk::Add(k(d, Q[2]), pk::Mul(k(d, Q[1]), w)), w2)),
                         pk::Mul(pk::Add(k(d, Q[0]), w), w4));
    return pk::Div(pk::Sub(k(d, kInvSqrtPi), pk::Div(n, dn)), y);
}

/* erfcx(y) for 1.5 < y <= 4: Cody's C/D rational in doubles, by Estrin's
 * scheme. */
template <size_t K>
HWY_INLINE PV<K> erfcx_rational(Df d, const PV<K> &y)
{
    using namespace vrq::cody;
    const PV<K> y2 = pk::Mul(y, y);
    const PV<K> y4 = pk::Mul(y2, y2);
    const PV<K> n = pk::Add(
        pk::Add(pk::Add(pk::Add(k(d, C[7]), pk::Mul(k(d, C[6]), y)),
                        pk::Mul(pk::Add(k(d, C[5]), pk::Mul(k(d, C[4]), y)), y2)),
                pk::Mul(pk::Add(pk::Add(k(d, C[3]), pk::Mul(k(d, C[2]), y)),
                                pk::Mul(pk::Add(k(d, C[1]), pk::Mul(k(d, C[0]), y)), y2)),
                        y4)),
        pk::Mul(k(d, C[8]), pk::Mul(y4, y4)));
    const PV<K> dn = pk::Add(
        pk::Add(pk::Add(pk::Add(k(d, D[7]), pk::Mul(k(d, D[6]), y)),
                        pk::Mul(pk::Add(k(d, D[5]), pk::Mul(k(d, D[4]), y)), y2)),
                pk::Mul(pk::Add(pk::Add(k(d, D[3]), pk::Mul(k(d, D[2]), y)),
                                pk::Mul(pk::Add(k(d, D[1]), pk::Mul(k(d, D[0]), y)), y2)),
                        y4)),
        pk::Mul(y4, y4));
    return pk::Div(n, dn);
}

/* erfcx_compensated one member at a time: eight running sums per member
 * would spill a pack. */
template <size_t K>
HWY_INLINE PDD<K> erfcx_compensated_members(Df d, const PV<K> &y)
{
    PDD<K> e;
    for (size_t i = 0; i < K; ++i) {
        const PDD<1> ei = erfcx_compensated(d, PV<1>{{y.v[i]}});
        e.hi.v[i] = ei.hi.v[0];
        e.lo.v[i] = ei.lo.v[0];
    }
    return e;
}

/* erfcx(y) as a double-double for y > 0.46875, in the lanes of `need`. */
template <size_t K>
HWY_INLINE PDD<K> erfcx(Df d, const PV<K> &y, const PM<K> &need)
{
    using namespace vrq::qlog;
    const PM<K> above_double = pk::Gt(y, k(d, kErfcxDoubleFrom));
    const PM<K> big = pk::And(need, pk::Gt(y, k(d, kErfcxRationalTo)));
    const PM<K> dbl = pk::And(pk::AndNot(big, need), above_double);
    const PM<K> comp = pk::AndNot(above_double, need);
    PV<K> hi = zero_pack<K>(d);
    PV<K> lo = zero_pack<K>(d);
    if (any_lane(d, big))
        hi = pk::IfThenElse(big, erfcx_asymptotic(d, y), hi);
    if (any_lane(d, dbl))
        hi = pk::IfThenElse(dbl, erfcx_rational(d, y), hi);
    if (any_lane(d, comp)) {
        const PDD<K> e = erfcx_compensated_members(d, y);
        hi = pk::IfThenElse(comp, e.hi, hi);
        lo = pk::IfThenElse(comp, e.lo, lo);
    }
    return {hi, lo};
}

/* upper_tail_step(t, target): one Newton step on ln(1 - Phi(t)) = target,
 * in the lanes of `need` (t = 1 elsewhere keeps the others harmless). */
template <size_t K>
inline PV<K> upper_tail_step(Df d, const PV<K> &t, const PDD<K> &target, const PM<K> &need)
{
    using namespace vrq::qlog;
    const PDD<K> y = dd_mul(d, dd_const(d, vrq::dd::kInvSqrt2), t);
    const PDD<K> e = erfcx(d, y.hi, need);
    const PV<K> inv_e = pk::Div(k(d, 1.0), e.hi);
    const PV<K> le = pk::Add(vrq_log_pack<K>(d, e.hi),
                         pk::Add(pk::Mul(e.lo, inv_e),
                                 pk::Mul(y.lo, pk::Sub(pk::Mul(k(d, 2.0), y.hi), pk::Mul(k(d, kTwoOverSqrtPi), inv_e)))));
    const PDD<K> h = dd_half_square(d, t);
    const PDD<K> a = dd_two_sum(pk::Neg(h.hi), pk::Neg(target.hi));
    const PDD<K> b = dd_two_sum(le, k(d, -vrq::dd::kLn2.hi));
    const PV<K> lo = pk::Sub(pk::Sub(pk::Add(a.lo, b.lo), pk::Add(h.lo, target.lo)), k(d, vrq::dd::kLn2.lo));
    const PV<K> r = pk::Add(pk::Add(a.hi, b.hi), lo);
    return pk::Add(t, pk::Mul(r, pk::Mul(e.hi, k(d, kSqrtPiOver2))));
}

/* -expm1(L) as a double-double for -0.16 < L < 0. */
template <size_t K>
inline PDD<K> minus_expm1(Df d, const PV<K> &L)
{
    using namespace vrq::qlog;
    const PM<K> linear = pk::Gt(L, k(d, kExpm1LinearAbove));
    PDD<K> out = {pk::Neg(L), zero_pack<K>(d)};
    if (every_lane(d, linear))
        return out;
    const PV<K> x = pk::IfThenElse(linear, k(d, -0.1), L); /* no subnormal squares */
    const PV<K> x2 = pk::Mul(x, x);
    const PV<K> x4 = pk::Mul(x2, x2);
    const PV<K> x8 = pk::Mul(x4, x4);
    const PV<K> f01 = pk::Add(k(d, kInvFact[0]), pk::Mul(k(d, kInvFact[1]), x));
    const PV<K> f23 = pk::Add(k(d, kInvFact[2]), pk::Mul(k(d, kInvFact[3]), x));
    const PV<K> f45 = pk::Add(k(d, kInvFact[4]), pk::Mul(k(d, kInvFact[5]), x));
    const PV<K> f67 = pk::Add(k(d, kInvFact[6]), pk::Mul(k(d, kInvFact[7]), x));
    const PV<K> f89 = pk::Add(k(d, kInvFact[8]), pk::Mul(k(d, kInvFact[9]), x));
    const PV<K> fab = pk::Add(k(d, kInvFact[10]), pk::Mul(k(d, kInvFact[11]), x));
    const PV<K> f03 = pk::Add(f01, pk::Mul(f23, x2));
    const PV<K> f47 = pk::Add(f45, pk::Mul(f67, x2));
    const PV<K> f8b = pk::Add(f89, pk::Mul(fab, x2));
    PV<K> r = pk::Add(pk::Add(f03, pk::Mul(f47, x4)), pk::Mul(f8b, x8));
    r = pk::Mul(r, pk::Mul(x2, x));
    const PDD<K> s = dd_add(dd_add(dd_half_square(d, x), x), r);
    out.hi = pk::IfThenElse(linear, out.hi, pk::Neg(s.hi));
    out.lo = pk::IfThenElse(linear, out.lo, pk::Neg(s.lo));
    return out;
}

/* centre_residual(z, dd): G(z) - d. */
template <size_t K>
inline PV<K> centre_residual(Df d, const PV<K> &z, const PDD<K> &dd)
{
    using namespace vrq::qlog;
    const PDD<K> z2 = dd_two_prod(d, z, z);
    const PV<K> z4 = pk::Mul(z2.hi, z2.hi);
    const PV<K> z8 = pk::Mul(z4, z4);
    const PV<K> z16 = pk::Mul(z8, z8);
    constexpr std::size_t kPairs = kGCount / 2;
    PV<K> e1[kPairs];
    for (std::size_t i = 0; i < kPairs; ++i)
        e1[i] = pk::Add(k(d, kG[2 * i]), pk::Mul(k(d, kG[(2 * i) + 1]), z));
    PV<K> e2[8];
    for (std::size_t i = 0; i < 7; ++i)
        e2[i] = pk::Add(e1[2 * i], pk::Mul(e1[(2 * i) + 1], z2.hi));
    e2[7] = e1[14];
    PV<K> e4[4];
    for (std::size_t i = 0; i < 4; ++i)
        e4[i] = pk::Add(e2[2 * i], pk::Mul(e2[(2 * i) + 1], z4));
    const PV<K> e8a = pk::Add(e4[0], pk::Mul(e4[1], z8));
    const PV<K> e8b = pk::Add(e4[2], pk::Mul(e4[3], z8));
    const PV<K> p = pk::Add(e8a, pk::Mul(e8b, z16));
    const PDD<K> a = dd_two_prod(d, k(d, kG1.hi), z);
    const PDD<K> b = dd_two_prod(d, k(d, kG2.hi), z2.hi);
    const PDD<K> s = dd_two_sum(pk::Sub(a.hi, dd.hi), b.hi);
    const PV<K> lo = pk::Add(
        pk::Sub(pk::Add(pk::Add(pk::Add(a.lo, pk::Mul(k(d, kG1.lo), z)), pk::Add(b.lo, pk::Mul(k(d, kG2.hi), z2.lo))),
                        pk::Mul(k(d, kG2.lo), z2.hi)),
                dd.lo),
        s.lo);
    return pk::Add(s.hi, pk::Add(pk::Mul(pk::Mul(z2.hi, z), p), lo));
}

/* centre_slope(z): G'(z) from the series cut after z^9. */
template <size_t K>
inline PV<K> centre_slope(Df d, const PV<K> &z)
{
    using namespace vrq::qlog;
    const PV<K> z2 = pk::Mul(z, z);
    const PV<K> q01 = pk::Add(k(d, kSlope3), pk::Mul(k(d, kSlope4), z));
    const PV<K> q23 = pk::Add(k(d, kSlope5), pk::Mul(k(d, kSlope6), z));
    const PV<K> q45 = pk::Add(k(d, kSlope7), pk::Mul(k(d, kSlope8), z));
    const PV<K> q67 = pk::Add(k(d, kSlope9), pk::Mul(k(d, kSlope10), z));
    const PV<K> z4 = pk::Mul(z2, z2);
    const PV<K> q = pk::Add(pk::Add(q01, pk::Mul(q23, z2)), pk::Mul(pk::Add(q45, pk::Mul(q67, z2)), z4));
    return pk::Add(k(d, kG1.hi), pk::Mul(z, pk::Add(k(d, kSlope2), pk::Mul(z, q))));
}

/* far_tail(L) for L < -2^64 (finite). */
template <size_t K>
inline PV<K> far_tail(Df d, const PV<K> &L)
{
    using namespace vrq::qlog;
    const PV<K> a = pk::Mul(pk::Neg(L), k(d, kFarScaleDown));
    const PV<K> sh = sqrt_pack(a);
    const PDD<K> sq = dd_two_prod(d, sh, sh);
    const PV<K> sl = pk::Div(pk::Sub(pk::Sub(a, sq.hi), sq.lo), pk::Mul(k(d, 2.0), sh));
    const PV<K> w = pk::Add(k(d, kFarLogShift), vrq_log_pack<K>(d, sh));
    const PV<K> t = pk::Add(sh, pk::Sub(sl, pk::Div(pk::Mul(w, k(d, kFarInvScale)), sh)));
    return pk::Neg(pk::Mul(t, k(d, kFarScaleUp)));
}

/* The steps of quantile_log_pack below, each a function of its own (not
 * inlined): a step's temporaries take stack only while it runs, instead
 * of all steps' temporaries lying in one frame at once. */

/* The upper region's ln q (the tail start's argument there) into l_up and
 * its refined double-double into lq. */
template <size_t K>
HWY_NOINLINE void upper_start(Df d, const PV<K> &L, const PM<K> &up, PV<K> &l_up, PDD<K> &lq)
{
    using namespace vrq::qlog;
    const PDD<K> q = minus_expm1(d, pk::IfThenElse(up, L, k(d, -0.1)));
    l_up = vrq_log_pack<K>(d, q.hi);
    PV<K> fix = pk::Div(q.lo, q.hi);
    const PM<K> refine = pk::And(up, pk::Ge(q.hi, k(d, kLogFixFrom)));
    if (any_lane(d, refine)) {
        const PV<K> w = vrq_exp_pack<K>(d, pk::IfThenElseZero(refine, l_up));
        fix = pk::IfThenElse(refine, pk::Add(fix, pk::Div(pk::Sub(q.hi, w), w)), fix);
    }
    lq = dd_two_sum(l_up, fix);
}

/* The centre's d = L + ln 2 into dd, the lanes of its three starts (series,
 * cneg, cpos) and, for cpos, ln(1 - e^L) into l_pos. */
template <size_t K>
HWY_NOINLINE void centre_start(Df d, const PV<K> &L, const PM<K> &cen, PDD<K> &dd, PM<K> &series, PM<K> &cneg,
                               PM<K> &cpos, PV<K> &l_pos)
{
    using namespace vrq::qlog;
    dd = dd_add(dd_const(d, vrq::dd::kLn2), pk::IfThenElse(cen, L, k(d, -0.7)));
    series = pk::And(cen, pk::Le(pk::Abs(dd.hi), k(d, kSeriesStartBelow)));
    const PM<K> below = pk::Lt(dd.hi, zero_pack<K>(d));
    cneg = pk::AndNot(series, pk::And(cen, below));
    cpos = pk::AndNot(series, pk::AndNot(below, cen));
    if (any_lane(d, cpos)) {
        const PV<K> e = vrq_exp_pack<K>(d, pk::IfThenElse(cpos, L, k(d, -0.5)));
        l_pos = vrq_log_pack<K>(d, pk::Sub(k(d, 1.0), e));
    }
}

/* The centre's result: the start z (series, or -t0 / t0) and one Newton
 * step on G(z) = d, in the lanes of cen (others: 0.5's step). */
template <size_t K>
HWY_NOINLINE PV<K> centre_result(Df d, const PDD<K> &dd, const PM<K> &cen, const PM<K> &series, const PM<K> &cneg,
                                 const PV<K> &t0)
{
    using namespace vrq::qlog;
    const PV<K> w = pk::Div(dd.hi, k(d, kG1.hi));
    const PV<K> zs = pk::Add(w, pk::Mul(w, pk::Mul(w, pk::Add(k(d, kB2), pk::Mul(w, k(d, kB3))))));
    PV<K> z = pk::IfThenElse(series, zs, pk::IfThenElse(cneg, pk::Neg(t0), t0));
    z = pk::IfThenElse(cen, z, k(d, 0.5));
    /* one member at a time: the series' 30 terms would spill a pack */
    PV<K> zc;
    for (size_t i = 0; i < K; ++i) {
        const PV<1> zi = {{z.v[i]}};
        const PDD<1> ddi = {{{dd.hi.v[i]}}, {{dd.lo.v[i]}}};
        zc.v[i] = pk::Sub(zi, pk::Div(centre_residual(d, zi, ddi), centre_slope(d, zi))).v[0];
    }
    return zc;
}

/* tail_start, upper_tail_step and far_tail as steps of their own. */
template <size_t K>
HWY_NOINLINE PV<K> tail_start_step(Df d, const PV<K> &l, const PM<K> &need)
{
    return tail_start(d, l, need);
}
template <size_t K>
HWY_NOINLINE PV<K> upper_tail_step_outlined(Df d, const PV<K> &t, const PDD<K> &target, const PM<K> &need)
{
    return upper_tail_step(d, t, target, need);
}
template <size_t K>
HWY_NOINLINE PV<K> far_tail_step(Df d, const PV<K> &L)
{
    return far_tail(d, L);
}

} // namespace qlog_lanes

/* Not inlined into the array loop: its frame lies on the stack only while
 * it runs, never under the loop's scalar calls. */
template <size_t K>
HWY_NOINLINE PV<K> quantile_log_pack(Df d, const PV<K> &L, PM<K> &ok)
{
    using namespace vrq::qlog;
    using namespace qlog_lanes;
    const PV<K> zero = zero_pack<K>(d);
    const V inf = k(d, __builtin_inf());
    const PM<K> neg = pk::Lt(L, zero);
    const PM<K> at_zero = pk::Eq(L, zero);
    const PM<K> minus_inf = pk::Eq(L, hn::Neg(inf));
    ok = pk::Or(neg, at_zero); /* NaN and L > 0: the scalar routine */
    const PM<K> up = pk::And(neg, pk::Gt(L, k(d, kCentreHigh)));
    const PM<K> cen = pk::And(pk::Ge(L, k(d, kCentreLow)), pk::Le(L, k(d, kCentreHigh)));
    const PM<K> low = pk::And(pk::Lt(L, k(d, kCentreLow)), pk::Ge(L, k(d, kFarTailBelow)));
    const PM<K> far = pk::AndNot(minus_inf, pk::Lt(L, k(d, kFarTailBelow)));

    PV<K> r = pk::IfThenElse(at_zero, inf, pk::IfThenElseZero(minus_inf, hn::Neg(inf)));

    /* The upper region's ln q (the tail start's argument there) and its
     * refined double-double. */
    PV<K> l_up = zero;
    PDD<K> lq = {zero, zero};
    if (any_lane(d, up))
        qlog_lanes::upper_start(d, L, up, l_up, lq);

    /* The centre's d = L + ln 2 and its three starts. */
    PM<K> series = mask_none<K>(d);
    PM<K> cneg = series;
    PM<K> cpos = series;
    PDD<K> dd = {zero, zero};
    PV<K> l_pos = zero;
    if (any_lane(d, cen))
        qlog_lanes::centre_start(d, L, cen, dd, series, cneg, cpos, l_pos);

    /* The tail start, each lane on its own l. */
    const PM<K> tail = pk::Or(up, low);
    const PM<K> need = pk::Or(tail, pk::Or(cneg, cpos));
    PV<K> t0 = zero;
    if (any_lane(d, need)) {
        const PV<K> l = pk::IfThenElse(up, l_up, pk::IfThenElse(cpos, l_pos, L));
        t0 = qlog_lanes::tail_start_step(d, l, need);
    }

    if (any_lane(d, cen))
        r = pk::IfThenElse(cen, qlog_lanes::centre_result(d, dd, cen, series, cneg, t0), r);

    if (any_lane(d, tail)) {
        const PV<K> t = pk::IfThenElse(tail, t0, k(d, 1.0));
        const PDD<K> target = {pk::IfThenElse(up, lq.hi, pk::IfThenElse(low, L, k(d, -1.0))),
                            pk::IfThenElseZero(up, lq.lo)};
        const PV<K> s = qlog_lanes::upper_tail_step_outlined(d, t, target, tail);
        r = pk::IfThenElse(up, s, pk::IfThenElse(low, pk::Neg(s), r));
    }

    if (any_lane(d, far))
        r = pk::IfThenElse(far, qlog_lanes::far_tail_step(d, pk::IfThenElse(far, L, k(d, -0x1p70))), r);
    return r;
}

/* ---------------------------------------------------------------------------
 * The array loop, lanes grouped by region.  A vector whose lanes fall in
 * different regions evaluates every region's chain, so within each block of
 * kQlogBlock elements the elements are sorted by the region their L lies in
 * (the bounds below are where the chains change: the regions, the centre's
 * two starts, the tail start's fits and asymptotic form, erfcx's three
 * forms, for the lower and the upper tail), and each group is computed in
 * whole packs, its last pack padded with its own first element.  The
 * grouping only decides which elements share a vector: every lane still
 * takes its own branches by masks, so the results do not depend on it.
 * Lanes not ok take the scalar routine.  The groups are a counting sort of
 * the block's indices (3 bytes an element); the packs gather their elements
 * from x.  An element is read (into its pack) before its output is
 * written and never after, each output once, so the output may be the
 * input array.
 *
 * Stack.  An array call runs on a 16 KiB thread stack (<vrqwuerf/batch.h>):
 * blocks of 512 (1.5 KiB of indices), and quantile_log_pack's steps are
 * functions of their own, so that one step's temporaries lie on the stack
 * at a time.  Against blocks of 1024 with a list of indices per group and a
 * copy of the block (30 KiB) and one inlined pack, the call on AVX2 is 8%
 * to 12% slower (bench/batch, avx2, pinned, median of 7 interleaved runs on
 * a loaded 2-core machine; packs of 2, with half the stack, were up to 15%
 * slower still in the tails).
 * ------------------------------------------------------------------------- */
constexpr size_t kQlogBlock = 512;
/* L at or below each bound moves one group further (approximate places:
 * erfcx's y = 4 and 1.5 in the upper tail, the centre's bounds and its
 * median, erfcx's y = 1.5 and 4 and the fits' boundary in the lower tail,
 * the asymptotic start, the far tail). */
constexpr double kQlogBounds[] = {-7.7e-9, -0.0171, -0.16, -0.6931471805599453, -1.84, -4.0776,
                                  -4.605170185988091, -18.68, -160.0, -0x1p64};
constexpr size_t kQlogGroups = sizeof kQlogBounds / sizeof kQlogBounds[0] + 1;

static_assert(kQlogBlock <= 65536 && kQlogGroups <= 255, "indices fit uint16_t, groups uint8_t");

inline size_t quantile_log_group(double L)
{
    size_t g = 0;
    for (double b : kQlogBounds)
        g += (L <= b) ? 1 : 0;
    return g; /* NaN and L >= 0: group 0 */
}

template <size_t K>
inline void quantile_log_array(const double *x, double *out, size_t n)
{
    const Df d;
    const size_t lanes = hn::Lanes(d);
    const size_t step = K * lanes;
    for (size_t i0 = 0; i0 < n; i0 += kQlogBlock) {
        const size_t m = (n - i0 < kQlogBlock) ? n - i0 : kQlogBlock;
        /* A counting sort: order[start[g] .. start[g + 1]) holds group g's
         * element indices in ascending order. */
        uint8_t group[kQlogBlock];
        uint16_t order[kQlogBlock];
        size_t start[kQlogGroups + 1] = {};
        for (size_t j = 0; j < m; ++j) {
            group[j] = static_cast<uint8_t>(quantile_log_group(x[i0 + j]));
            ++start[group[j] + 1];
        }
        for (size_t g = 0; g < kQlogGroups; ++g)
            start[g + 1] += start[g];
        size_t next[kQlogGroups];
        for (size_t g = 0; g < kQlogGroups; ++g)
            next[g] = start[g];
        for (size_t j = 0; j < m; ++j)
            order[next[group[j]]++] = static_cast<uint16_t>(j);
        for (size_t g = 0; g < kQlogGroups; ++g) {
            const uint16_t *const idx = order + start[g];
            const size_t count = start[g + 1] - start[g];
            for (size_t k = 0; k < count; k += step) {
                alignas(64) double xs[K * kMaxLanes];
                const size_t used = (count - k < step) ? count - k : step;
                for (size_t j = 0; j < step; ++j)
                    xs[j] = x[i0 + idx[(j < used) ? k + j : 0]];
                PV<K> v;
                for (size_t i = 0; i < K; ++i)
                    v.v[i] = hn::Load(d, xs + i * lanes);
                PM<K> ok;
                const PV<K> r = quantile_log_pack<K>(d, v, ok);
                for (size_t i = 0; i < K && i * lanes < used; ++i) {
                    Spilled<> sp;
                    spill(d, {v.v[i]}, {r.v[i]}, ok.v[i], sp);
                    for (size_t j = 0; j < lanes && i * lanes + j < used; ++j)
                        out[i0 + idx[k + i * lanes + j]] = (sp.ok[j] != 0) ? sp.r[0][j] : nd_quantile_log(sp.x[0][j]);
                }
            }
        }
    }
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
