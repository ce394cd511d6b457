/* The vector routines of the array interface, written once over Highway and
 * compiled once per target (internal).
 *
 * Each of batch_sse4.cpp, batch_avx2.cpp, batch_avx512.cpp and
 * batch_neon.cpp is compiled for its instruction set alone (Highway's static
 * target, HWY_COMPILE_ONLY_STATIC), includes this file and names its table
 * with VRQ_BATCH_TARGET.  Everything defined here lives in Highway's
 * per-target namespace, so the targets' copies never mix at link time; of
 * the kernel's internal headers only constants are used here (their inline
 * functions are never called, so no copy of them is compiled for a target).
 *
 * Arithmetic.  Every lane runs the scalar routine's chain: the same
 * operations on the same operands in the same order, one rounded Mul, Add,
 * Sub or Div each (no MulAdd, no reassociation), so a lane gives the scalar
 * bits.  Branches become masks: each branch's chain runs on all lanes and
 * IfThenElse picks the lane's own branch.  A lane whose vector path cannot
 * decide (the exponential's rounding test fails, or the argument needs the
 * exponential's special or subnormal cases) is recomputed by the scalar
 * routine; the lane reports it through the mask `ok`.
 *
 * Tails.  Highway 1.0.3 has no LoadN: the last n mod N elements are copied
 * into a lane-sized buffer (padded with 1.0), computed there, and the first
 * n mod N results copied out.  No element outside 0 .. n-1 is touched. */
#ifndef VRQWUERF_BATCH_SIMD_H
#define VRQWUERF_BATCH_SIMD_H

#include "batch/batch_ops.h"
#include "normal/cody_erf.h"
#include "normal/constants.h"
#include "normal/erfc_core.h"
#include "platform/exp_tables.h"
#include "platform/fp_guard.h"
#include <vrqwuerf/kernel.h>
#include <vrqwuerf/platform.h>

#include <hwy/highway.h>

#include <stddef.h>
#include <stdint.h>

namespace vrq::batch::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;
using Df = hn::ScalableTag<double>;
using DI = hn::RebindToSigned<Df>;
using V = hn::Vec<Df>;
using VI = hn::Vec<DI>;
using M = hn::Mask<Df>;

constexpr size_t kMaxLanes = 8; /* AVX-512: 8 doubles; every target has at most that */

/* ---------------------------------------------------------------------------
 * e^x on the lanes: cr_exp's fast path (platform/cr_exp.cpp, exp_fast and the
 * rounding test with the same error bound kFastErr), step for step.  ok is
 * false where cr_exp would leave its fast path: |k| > 522000 (|x| >= 706.7,
 * infinities, NaN) or hi + (lo -+ err) round to different doubles.
 * ------------------------------------------------------------------------- */
constexpr double kExpShift = 0x1.8p52;   /* cr_exp's kShift */
constexpr double kExpSplit27 = 0x1.8p25; /* cr_exp's kSplit27 */
constexpr double kExpFastErr = 0x1.8p-71; /* cr_exp's kFastErr (bound proven there) */
constexpr int64_t kExpFastK = 522000;     /* cr_exp's fast-path range of k */

inline V exp_lanes(Df d, V x, M &ok)
{
    using namespace vrq_exp_tables;
    const DI di;
    const V shift = hn::Set(d, kExpShift);
    const V kd0 = hn::Add(hn::Mul(x, hn::Set(d, kInvLn2N)), shift);
    const VI k = hn::Sub(hn::BitCast(di, kd0), hn::BitCast(di, shift));
    const V kd = hn::Sub(kd0, shift);
    /* kExpT[k & 511] = {tau, delta}: the table read as doubles, 2j and 2j+1. */
    const VI j2 = hn::ShiftLeft<1>(hn::And(k, hn::Set(di, 511)));
    const double *table = &kExpT[0].tau;
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_NEON
    const V tau = hn::GatherIndex(d, table, j2);
    const V delta = hn::GatherIndex(d, table + 1, j2);
#else
    /* Without a fast gather: the pairs read lane by lane. */
    alignas(64) int64_t idx[kMaxLanes];
    alignas(64) double taus[kMaxLanes];
    alignas(64) double deltas[kMaxLanes];
    hn::Store(j2, di, idx);
    for (size_t l = 0; l < hn::Lanes(d); ++l) {
        taus[l] = table[idx[l]];
        deltas[l] = table[idx[l] + 1];
    }
    const V tau = hn::Load(d, taus);
    const V delta = hn::Load(d, deltas);
#endif
    const V r0 = hn::Sub(x, hn::Mul(kd, hn::Set(d, kLn2NHi)));
    const V dd = hn::Add(hn::Mul(kd, hn::Set(d, kLn2NLo)), delta);
    const V rh = hn::Sub(r0, dd);
    const V split = hn::Set(d, kExpSplit27);
    const V r1 = hn::Sub(hn::Add(r0, split), split);
    const V r2 = hn::Sub(r0, r1);
    const V rr = hn::Mul(rh, rh);
    const V q = hn::Mul(rr, hn::Add(hn::Add(hn::Set(d, kExpC2), hn::Mul(rh, hn::Set(d, kExpC3))),
                                    hn::Mul(rr, hn::Add(hn::Set(d, kExpC4),
                                                        hn::Mul(rh, hn::Set(d, kExpC5))))));
    const V hi = hn::Add(tau, hn::Mul(tau, r1));
    const V lo = hn::Mul(tau, hn::Add(hn::Sub(r2, dd), q));
    const V err = hn::Set(d, kExpFastErr);
    const V u = hn::Add(hi, hn::Sub(lo, err));
    const V v = hn::Add(hi, hn::Add(lo, err));
    const auto in_range = hn::And(hn::Gt(k, hn::Set(di, -kExpFastK - 1)), hn::Lt(k, hn::Set(di, kExpFastK + 1)));
    ok = hn::And(hn::RebindMask(d, in_range), hn::Eq(u, v));
    /* 2^e for e = k >> 9, |e| <= 1020 in the lanes that are ok */
    const VI e = hn::ShiftRight<9>(hn::IfThenElseZero(in_range, k));
    const V scale = hn::BitCast(d, hn::ShiftLeft<52>(hn::Add(e, hn::Set(di, 1023))));
    return hn::Mul(u, scale);
}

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

/* ---------------------------------------------------------------------------
 * The array loop: whole vectors, then the tail through a buffer; lanes not
 * ok are recomputed with the scalar routine S.
 * ------------------------------------------------------------------------- */
template <V (*F)(Df, V, M &), double (*S)(double)>
inline void finish(Df d, V x, V r, M ok, double *out, size_t count)
{
    alignas(64) double xs[kMaxLanes];
    alignas(64) double rs[kMaxLanes];
    alignas(64) double oks[kMaxLanes];
    hn::Store(x, d, xs);
    hn::Store(r, d, rs);
    hn::Store(hn::VecFromMask(d, ok), d, oks);
    for (size_t i = 0; i < count; ++i) {
        uint64_t bits;
        __builtin_memcpy(&bits, &oks[i], sizeof bits);
        out[i] = (bits != 0) ? rs[i] : S(xs[i]);
    }
}

template <V (*F)(Df, V, M &), double (*S)(double)>
void unary(const double *x, double *out, size_t n)
{
    const Df d;
    const size_t lanes = hn::Lanes(d);
    size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        const V v = hn::LoadU(d, x + i);
        M ok;
        const V r = F(d, v, ok);
        if (HWY_LIKELY(hn::AllTrue(d, ok)))
            hn::StoreU(r, d, out + i);
        else
            finish<F, S>(d, v, r, ok, out + i, lanes);
    }
    if (i < n) {
        alignas(64) double buf[kMaxLanes];
        for (size_t j = 0; j < kMaxLanes; ++j)
            buf[j] = (i + j < n) ? x[i + j] : 1.0;
        const V v = hn::Load(d, buf);
        M ok;
        const V r = F(d, v, ok);
        finish<F, S>(d, v, r, ok, out + i, n - i);
    }
}

} // namespace vrq::batch::HWY_NAMESPACE

/* The table of one target: the vector routines where there are some, the
 * scalar loops for the rest. */
#define VRQ_BATCH_TARGET(getter, label)                                                   \
    namespace vrq::batch {                                                                \
    namespace {                                                                           \
    namespace hv = vrq::batch::HWY_NAMESPACE;                                             \
    constexpr Ops kTable = {                                                              \
        label,                                                                            \
        hv::unary<hv::erf_lanes, nd_erf>,                                                 \
        hv::unary<hv::erfc_lanes, nd_erfc>,                                               \
        hv::unary<hv::cdf_lanes, nd_cdf>,                                                 \
        scalar::quantile,                                                                 \
        scalar::quantile_log,                                                             \
        scalar::pdf,                                                                      \
        scalar::log_pdf,                                                                  \
        scalar::log1p,                                                                    \
        scalar::log_tails,                                                                \
        scalar::mills,                                                                    \
        scalar::cdf_diff,                                                                 \
        scalar::logsumexp,                                                                \
        scalar::ig_cdf,                                                                   \
        hv::unary<hv::exp_lanes, cr_exp>,                                                 \
        scalar::log,                                                                      \
    };                                                                                    \
    }                                                                                     \
    const Ops &getter() { return kTable; }                                                \
    }

#endif
