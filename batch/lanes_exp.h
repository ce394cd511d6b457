/* exp_lanes: e^x on the lanes, the correctly rounded exponential's fast
 * path with its rounding test per lane (internal; compiled once per target
 * through batch_simd.h). */
#ifndef VRQWUERF_BATCH_LANES_EXP_H
#define VRQWUERF_BATCH_LANES_EXP_H

#include "batch/lanes.h"
#include "platform/exp_tables.h"

namespace vrq::batch::HWY_NAMESPACE {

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

} // namespace vrq::batch::HWY_NAMESPACE

#endif
