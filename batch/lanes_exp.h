/* exp_pack, exp_lanes: e^x on the lanes of a pack of vectors or of one
 * vector, the correctly rounded exponential's fast path with its rounding
 * test per lane (internal; compiled once per target through batch_simd.h). */
#ifndef VRQWUERF_BATCH_LANES_EXP_H
#define VRQWUERF_BATCH_LANES_EXP_H

#include "batch/lanes.h"
#include "batch/lanes_pack.h"
#include "platform/exp_fast_consts.h"
#include "platform/exp_tables.h"

namespace vrq::batch::HWY_NAMESPACE {

/* ---------------------------------------------------------------------------
 * e^x on the lanes: vrq_exp's fast path (platform/vrq_exp.cpp, exp_fast and the
 * rounding test with the same error bound kFastErr), step for step.  ok is
 * false where vrq_exp would leave its fast path: |k| > 522000 (|x| >= 706.7,
 * infinities, NaN) or hi + (lo -+ err) round to different doubles.
 * ------------------------------------------------------------------------- */
constexpr double kExpShift = exp_fast_consts::kShift;
constexpr double kExpSplit27 = exp_fast_consts::kSplit27;
constexpr double kExpFastErr = exp_fast_consts::kFastErr; /* bound proven at vrq_exp's exp_fast */
constexpr int64_t kExpFastK = exp_fast_consts::kFastK;

/* tau = table[j2] and delta = table[j2 + 1] in each lane.  Each lane's pair
 * is adjacent in memory: one 16-byte load per lane, the even lanes' pairs in
 * the 128-bit blocks of E and the odd lanes' in O, then the low and high
 * halves of each block interleaved.  (Cheaper than two gathers on the CPUs
 * measured, and the same values.) */
template <class D>
HWY_INLINE void table_pairs(D d, const double *table, hn::Vec<hn::RebindToSigned<D>> j2,
                            hn::Vec<D> &tau, hn::Vec<D> &delta)
{
    const hn::RebindToSigned<D> di;
    const hn::Full128<double> d2;
    alignas(64) int64_t idx[kMaxLanes];
    hn::Store(j2, di, idx);
    constexpr size_t kN = hn::MaxLanes(D());
    hn::Vec<D> even;
    hn::Vec<D> odd;
    if constexpr (kN == 2) {
        even = hn::LoadU(d2, table + idx[0]);
        odd = hn::LoadU(d2, table + idx[1]);
    } else if constexpr (kN == 4) {
        even = hn::Combine(d, hn::LoadU(d2, table + idx[2]), hn::LoadU(d2, table + idx[0]));
        odd = hn::Combine(d, hn::LoadU(d2, table + idx[3]), hn::LoadU(d2, table + idx[1]));
    } else {
        static_assert(kN == 8, "2, 4 or 8 lanes");
        const hn::Half<D> d4;
        even = hn::Combine(d, hn::Combine(d4, hn::LoadU(d2, table + idx[6]), hn::LoadU(d2, table + idx[4])),
                           hn::Combine(d4, hn::LoadU(d2, table + idx[2]), hn::LoadU(d2, table + idx[0])));
        odd = hn::Combine(d, hn::Combine(d4, hn::LoadU(d2, table + idx[7]), hn::LoadU(d2, table + idx[5])),
                          hn::Combine(d4, hn::LoadU(d2, table + idx[3]), hn::LoadU(d2, table + idx[1])));
    }
    tau = hn::InterleaveLower(d, even, odd);
    delta = hn::InterleaveUpper(d, even, odd);
}

template <size_t K, bool kNarrow>
HWY_INLINE PV<K> exp_pack(Df d, const PV<K> &x, PM<K> &ok)
{
    using namespace vrq_exp_tables;
    const DI di;
    const V shift = hn::Set(d, kExpShift);
    const PV<K> kd0 = pk::Add(pk::Mul(x, hn::Set(d, kInvLn2N)), shift);
    const Pack<VI, K> k = pk::Sub(pk::BitCast(di, kd0), hn::BitCast(di, shift));
    const PV<K> kd = pk::Sub(kd0, shift);
    /* kExpT[k & 511] = {tau, delta}: the table read as doubles, 2j and 2j+1. */
    const Pack<VI, K> j2 = pk::ShiftLeft<1>(pk::And(k, hn::Set(di, 511)));
    const double *table = &kExpT[0].tau;
    PV<K> tau;
    PV<K> delta;
    for (size_t m = 0; m < K; ++m)
        table_pairs(d, table, j2.v[m], tau.v[m], delta.v[m]);
    const PV<K> r0 = pk::Sub(x, pk::Mul(kd, hn::Set(d, kLn2NHi)));
    const PV<K> dd = pk::Add(pk::Mul(kd, hn::Set(d, kLn2NLo)), delta);
    const PV<K> rh = pk::Sub(r0, dd);
    const V split = hn::Set(d, kExpSplit27);
    const PV<K> r1 = pk::Sub(pk::Add(r0, split), split);
    const PV<K> r2 = pk::Sub(r0, r1);
    const PV<K> rr = pk::Mul(rh, rh);
    const PV<K> q = pk::Mul(rr, pk::Add(pk::Add(hn::Set(d, kExpC2), pk::Mul(rh, hn::Set(d, kExpC3))),
                                        pk::Mul(rr, pk::Add(hn::Set(d, kExpC4),
                                                            pk::Mul(rh, hn::Set(d, kExpC5))))));
    const PV<K> hi = pk::Add(tau, pk::Mul(tau, r1));
    const PV<K> lo = pk::Mul(tau, pk::Add(pk::Sub(r2, dd), q));
    const V err = hn::Set(d, kExpFastErr);
    const PV<K> u = pk::Add(hi, pk::Sub(lo, err));
    const PV<K> v = pk::Add(hi, pk::Add(lo, err));
    /* 2^e for e = k >> 9 (|e| <= 1020 where ok): the biased exponent
     * (k + 1023 * 512) >> 9, non-negative there, so shifted as unsigned */
    const hn::RebindToUnsigned<Df> du;
    const auto scale_of = [&](const Pack<VI, K> &kk) {
        const auto biased = pk::BitCast(du, pk::Add(kk, hn::Set(di, int64_t{1023} << 9)));
        return pk::BitCast(d, pk::ShiftLeft<52>(pk::ShiftRight<9>(biased)));
    };
    if constexpr (kNarrow) {
        /* the caller's arguments lie in [-702.25, 0]: |k| <= 518724 <
         * kExpFastK and e >= -1014, so no range test */
        ok = pk::Eq(u, v);
        return pk::Mul(u, scale_of(k));
    }
    const auto in_range = pk::And(pk::Gt(k, hn::Set(di, -kExpFastK - 1)), pk::Lt(k, hn::Set(di, kExpFastK + 1)));
    ok = pk::And(pk::RebindMask(d, in_range), pk::Eq(u, v));
    const PV<K> scale = scale_of(pk::IfThenElseZero(in_range, k));
    return pk::Mul(u, scale);
}

/* One vector. */
inline V exp_lanes(Df d, V x, M &ok)
{
    PM<1> okp;
    const PV<1> r = exp_pack<1, false>(d, PV<1>{{x}}, okp);
    ok = okp.v[0];
    return r.v[0];
}

} // namespace vrq::batch::HWY_NAMESPACE

#endif
