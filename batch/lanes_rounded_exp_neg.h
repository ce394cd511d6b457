/* exp_neg_lanes: e^-V ~ 2^e (hi + lo), e = k >> 9, on the lanes, for V = s +
 * vl with 1/2 <= s < 745.2 and |vl| < 2^-41.9: rounded/exp_neg.h's
 * exp_neg_fast step for step (plain operations but for two exact steps,
 * fused where the target has FMA: the same values), vrq_exp's table read
 * through batch/lanes_exp.h's table_pairs; relative error below 2^-71.82
 * (derivation at exp_neg_fast).  Internal; compiled once per target through
 * batch_simd.h. */
#ifndef VRQWUERF_BATCH_LANES_ROUNDED_EXP_NEG_H
#define VRQWUERF_BATCH_LANES_ROUNDED_EXP_NEG_H

#include "batch/lanes.h"
#include "batch/lanes_exp.h"
#include "batch/lanes_rounded.h"
#include "platform/exp_fast_consts.h"
#include "platform/exp_tables.h"

namespace vrq::batch::HWY_NAMESPACE {

struct ExpNegLanes {
    V hi;
    V lo;
    VI k; /* e = k >> 9 */
};

HWY_INLINE ExpNegLanes exp_neg_lanes(Df d, V s, V vl)
{
    using namespace vrq_exp_tables;
    const DI di;
    ExpNegLanes out;
    const V shift = hn::Set(d, exp_fast_consts::kShift);
    const V kd0 = hn::Sub(shift, hn::Mul(s, hn::Set(d, kInvLn2N)));
    out.k = hn::Sub(hn::BitCast(di, kd0), hn::BitCast(di, shift));
    const V kd = hn::Sub(kd0, shift);
    V tau;
    V delta;
    table_pairs(d, &kExpT[0].tau, hn::ShiftLeft<1>(hn::And(out.k, hn::Set(di, 511))), tau, delta);
    /* r0 = -s - kd kLn2NHi and hi = tau + tau r1 are exact (exp_neg_fast):
     * fused where the target has it, the same values */
    const V r0 = kLaneFma ? hn::NegMulSub(kd, hn::Set(d, kLn2NHi), s)
                          : hn::Sub(hn::Neg(s), hn::Mul(kd, hn::Set(d, kLn2NHi)));
    const V dl = hn::Add(hn::Add(hn::Mul(kd, hn::Set(d, kLn2NLo)), delta), vl);
    const V rh = hn::Sub(r0, dl);
    const V split = hn::Set(d, exp_fast_consts::kSplit27);
    const V r1 = hn::Sub(hn::Add(r0, split), split);
    const V r2 = hn::Sub(r0, r1);
    const V rr = hn::Mul(rh, rh);
    const V q = hn::Mul(rr, hn::Add(hn::Add(hn::Set(d, kExpC2), hn::Mul(rh, hn::Set(d, kExpC3))),
                                    hn::Mul(rr, hn::Add(hn::Set(d, kExpC4), hn::Mul(rh, hn::Set(d, kExpC5))))));
    out.hi = kLaneFma ? hn::MulAdd(tau, r1, tau) : hn::Add(tau, hn::Mul(tau, r1));
    out.lo = hn::Mul(tau, hn::Add(hn::Sub(r2, dl), q));
    return out;
}

/* 2^e for -1022 <= e <= 1023 (other lanes: any value). */
HWY_INLINE V pow2_lanes(Df d, VI e)
{
    const DI di;
    return hn::BitCast(d, hn::ShiftLeft<52>(hn::Add(e, hn::Set(di, 1023))));
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
